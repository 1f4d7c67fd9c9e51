// Time: the wall clock, a monotonic clock and sleeping, behind one small
// interface so that tests run a whole program's waits at once (FakeClock in
// the test kit records them). Every wait of the program goes through here.
// RealClock is safe from any thread.
#pragma once

#include <chrono>
#include <string>

namespace morvane::console {

enum class SleepOutcome { Completed, Interrupted };

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::chrono::system_clock::time_point wallNow() const = 0;
  virtual std::chrono::steady_clock::time_point monotonicNow() const = 0;
  // A plain pause (the pauses between requests); an interrupt does not cut it.
  virtual void sleep(double seconds) = 0;
  // A waiting point: an interrupt from the console ends the wait early
  // instead of ending the process.
  virtual SleepOutcome sleepInterruptibly(double seconds) = 0;
};

class RealClock final : public Clock {
 public:
  std::chrono::system_clock::time_point wallNow() const override;
  std::chrono::steady_clock::time_point monotonicNow() const override;
  void sleep(double seconds) override;
  SleepOutcome sleepInterruptibly(double seconds) override;
};

// A wait of `seconds` as a duration: nothing for zero, negative or NaN, and
// at most kLongestWait, so that an absurd setting (1e308) waits as long as a
// clock can count instead of overflowing into no wait at all.
inline constexpr std::chrono::seconds kLongestWait{8'000'000'000};  // about 250 years
std::chrono::nanoseconds waitDuration(double seconds);

// The local time in a strftime pattern (at most 63 bytes of text).
std::string formatLocalTime(const Clock& clock, const char* pattern);

// The local time as "%Y-%m-%d %H:%M:%S"; followed by " UTC" where the
// system names no time zone (no TZ, no /etc/localtime), so that the records
// say which time they hold.
std::string nowtime(const Clock& clock);

// The line that says a zone named in TZ was found nowhere (its files are
// missing and it is no built-in fixed zone), so that times are UTC.
std::string missingZoneLine(const std::string& zone);

// The local date as "%Y-%m-%d".
std::string localDate(const Clock& clock);

}  // namespace morvane::console
