// A full disk inside one test: while a FullDisk lives, no file of this
// process may grow beyond `bytes` (RLIMIT_FSIZE), so a write that would
// makes a short write and then fails with EFBIG, as on a full disk. The
// limit is the whole process's: keep the scope to the calls under test.
#pragma once

#include <sys/resource.h>

#include <cstddef>

namespace morvane::testkit {

class FullDisk {
 public:
  explicit FullDisk(std::size_t bytes);
  ~FullDisk();
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;

 private:
  rlimit saved_{};
  void (*savedSignal_)(int) = nullptr;
};

}  // namespace morvane::testkit
