// A clock for tests: a fixed wall time, a monotonic time that advances by
// whatever is slept, and every sleep recorded instead of waited. It can play
// an interrupt from the console at the n-th interruptible wait, and a failure
// at the n-th plain sleep of one thread.
#pragma once

#include <chrono>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "console/clock.h"

namespace morvane::testkit {

struct Sleep {
  double seconds;
  bool interruptible;
  bool operator==(const Sleep&) const = default;
};

class FakeClock final : public console::Clock {
 public:
  // 2026-03-01 08:00:00 UTC unless set.
  FakeClock();

  std::chrono::system_clock::time_point wallNow() const override;
  std::chrono::steady_clock::time_point monotonicNow() const override;
  void sleep(double seconds) override;
  console::SleepOutcome sleepInterruptibly(double seconds) override;

  void setWallNow(std::chrono::system_clock::time_point now);
  // The interruptible wait with this index (from 0) reports an interrupt.
  void interruptAtWait(int index);
  // The plain sleep with this index (from 0) among those made on the calling
  // thread throws std::runtime_error, as a fault nobody expected would.
  void failAtSleepOfThisThread(int index);
  std::vector<Sleep> sleeps() const;
  // Back to the start: the first wall time, no sleeps, no planned faults.
  void forget();

 private:
  // Time stops this long after the start.
  static constexpr std::chrono::nanoseconds kLastMoment = std::chrono::hours(24 * 365 * 100);

  void advance(double seconds);  // mutex_ held

  mutable std::mutex mutex_;
  std::chrono::system_clock::time_point wall_;    // guarded by mutex_
  std::chrono::steady_clock::time_point steady_;  // guarded by mutex_
  std::chrono::nanoseconds elapsed_{0};           // guarded by mutex_
  std::vector<Sleep> sleeps_;                     // guarded by mutex_
  int interruptibleWaits_ = 0;                    // guarded by mutex_
  std::optional<int> interruptAt_;                // guarded by mutex_
  std::thread::id failingThread_;                 // guarded by mutex_
  int failingThreadSleeps_ = 0;                   // guarded by mutex_
  std::optional<int> failAt_;                     // guarded by mutex_
};

}  // namespace morvane::testkit
