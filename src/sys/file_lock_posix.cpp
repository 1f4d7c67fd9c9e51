#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "sys/file_lock.h"
#include "sys/files.h"

namespace morvane::sys {

FileLock::FileLock(const std::string& path) {
  // A link there is refused: following it would create or lock whatever
  // file it points at.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) {
    error_ = describeFileError("无法打开", path, errno);
    return;
  }
  handle_ = fd;
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    state_ = State::Held;
  } else if (errno == EWOULDBLOCK) {
    state_ = State::Taken;
  } else {
    error_ = describeFileError("无法锁定", path, errno);
  }
}

FileLock::~FileLock() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));  // closing the descriptor drops the lock
}

FileLock::FileLock(FileLock&& other) noexcept
    : state_(other.state_), error_(std::move(other.error_)), handle_(other.handle_) {
  other.handle_ = -1;
}

}  // namespace morvane::sys
