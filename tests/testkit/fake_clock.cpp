/*
 * Keeps wall and monotonic time as plain values that a sleep moves forward without waiting. Both
 * sleep calls record the request first, then either play a planned fault or hand over to
 * advance(), which moves both times by the same step. A planned fault therefore leaves its sleep
 * in the record but no time passed. One mutex covers all of it, so several threads can share the
 * clock.
 */
#include "testkit/fake_clock.h"

#include <algorithm>
#include <stdexcept>

namespace morvane::testkit {

namespace {
const std::chrono::system_clock::time_point kStart = std::chrono::sys_seconds(std::chrono::seconds(1772352000));
}

FakeClock::FakeClock() : wall_(kStart) {}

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
  // The count moves only for sleeps of the chosen thread, because the tests before it
  // short-circuit. With index 1, that thread's first sleep completes and its second throws.
  if (failAt_ && std::this_thread::get_id() == failingThread_ && *failAt_ == failingThreadSleeps_++) {
    throw std::runtime_error("时钟故障");
  }
  advance(seconds);
}

console::SleepOutcome FakeClock::sleepInterruptibly(double seconds) {
  std::lock_guard lock(mutex_);
  sleeps_.push_back({seconds, true});
  // Waits are counted only while an interrupt is planned, so those made before planning do not use
  // up the index.
  if (interruptAt_ && *interruptAt_ == interruptibleWaits_++) return console::SleepOutcome::Interrupted;
  advance(seconds);
  return console::SleepOutcome::Completed;
}

void FakeClock::advance(double seconds) {
  // The wait as the real clock would take it, and never past the fake's end
  // of time: an absurd wait (1e308 s) must not overflow the time points.
  const auto step = std::min(console::waitDuration(seconds), kLastMoment - elapsed_);
  // Kept apart from wall_, so setWallNow() leaves the remaining allowance unchanged.
  elapsed_ += step;
  steady_ += std::chrono::duration_cast<std::chrono::steady_clock::duration>(step);
  wall_ += std::chrono::duration_cast<std::chrono::system_clock::duration>(step);
}

void FakeClock::forget() {
  std::lock_guard lock(mutex_);
  wall_ = kStart;
  steady_ = {};
  elapsed_ = {};
  sleeps_.clear();
  interruptibleWaits_ = 0;
  interruptAt_.reset();
  failingThread_ = {};
  failingThreadSleeps_ = 0;
  failAt_.reset();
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
