// An exclusive lock on a file, held from take() until the object goes or the
// process ends: flock on POSIX systems, LockFileEx on Windows. The system
// drops it with the process, so a run that was killed never leaves it behind.
// Taking it never waits. Main thread.
#pragma once

#include <string>

namespace morvane::sys {

class FileLock {
 public:
  enum class State {
    Held,    // this process holds it
    Taken,   // another process holds it
    Failed,  // the lock file could not be made or locked (why in error())
  };

  // Creates the file when it does not exist yet, then locks it. A symbolic
  // link at `path` is not followed (POSIX): the lock then fails.
  explicit FileLock(const std::string& path);
  ~FileLock();
  FileLock(FileLock&& other) noexcept;
  FileLock& operator=(FileLock&&) = delete;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  State state() const { return state_; }
  const std::string& error() const { return error_; }

 private:
  State state_ = State::Failed;
  std::string error_;
  long long handle_ = -1;  // the open file (a descriptor, or a HANDLE's value)
};

}  // namespace morvane::sys
