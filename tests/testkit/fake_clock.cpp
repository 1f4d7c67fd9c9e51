#include "testkit/fake_clock.h"

#include <stdexcept>

namespace morvane::testkit {

FakeClock::FakeClock() : wall_(std::chrono::sys_seconds(std::chrono::seconds(1772352000))) {}

std::chrono::system_clock::time_point FakeClock::wallNow() const {
  std::lock_guard lock(mutex_);
  return wall_;
}

std::chrono::steady_clock::time_point FakeClock::monotonicNow() const {
  std::lock_guard lock(mutex_);
  return steady_;
}

void FakeClock::sleep(double seconds) {
  std::lock_guard lock(mutex_);
  sleeps_.push_back({seconds, false});
  if (failAt_ && std::this_thread::get_id() == failingThread_ && *failAt_ == failingThreadSleeps_++) {
    throw std::runtime_error("时钟故障");
  }
  const auto step = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(seconds > 0 ? seconds : 0));
  steady_ += step;
  wall_ += std::chrono::duration_cast<std::chrono::system_clock::duration>(step);
}

console::SleepOutcome FakeClock::sleepInterruptibly(double seconds) {
  std::lock_guard lock(mutex_);
  sleeps_.push_back({seconds, true});
  if (interruptAt_ && *interruptAt_ == interruptibleWaits_++) return console::SleepOutcome::Interrupted;
  const auto step = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(seconds > 0 ? seconds : 0));
  steady_ += step;
  wall_ += std::chrono::duration_cast<std::chrono::system_clock::duration>(step);
  return console::SleepOutcome::Completed;
}

void FakeClock::setWallNow(std::chrono::system_clock::time_point now) {
  std::lock_guard lock(mutex_);
  wall_ = now;
}

void FakeClock::interruptAtWait(int index) {
  std::lock_guard lock(mutex_);
  interruptAt_ = index;
}

void FakeClock::failAtSleepOfThisThread(int index) {
  std::lock_guard lock(mutex_);
  failingThread_ = std::this_thread::get_id();
  failingThreadSleeps_ = 0;
  failAt_ = index;
}

std::vector<Sleep> FakeClock::sleeps() const {
  std::lock_guard lock(mutex_);
  return sleeps_;
}

}  // namespace morvane::testkit
