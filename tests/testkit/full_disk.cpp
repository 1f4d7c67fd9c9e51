#include "testkit/full_disk.h"

#include <csignal>

namespace morvane::testkit {

FullDisk::FullDisk(std::size_t bytes) {
  // Past the limit the kernel also sends SIGXFSZ, which would end the test.
  savedSignal_ = std::signal(SIGXFSZ, SIG_IGN);
  ::getrlimit(RLIMIT_FSIZE, &saved_);
  rlimit limit = saved_;
  limit.rlim_cur = bytes;
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

FullDisk::~FullDisk() {
  ::setrlimit(RLIMIT_FSIZE, &saved_);
  std::signal(SIGXFSZ, savedSignal_);
}

}  // namespace morvane::testkit
