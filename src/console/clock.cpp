/*
 * Reads the system's clocks, waits on them and writes local times as text. Both sleeps take their
 * length from waitDuration(), which bounds it. The formatting functions take any Clock, so a
 * test's clock decides the time they show.
 */
#include "console/clock.h"

#include <ctime>
#include <thread>

#include "sys/signals.h"
#include "sys/system.h"
#include "text/printable.h"

namespace morvane::console {
std::chrono::system_clock::time_point RealClock::wallNow() const { return std::chrono::system_clock::now(); }

std::chrono::steady_clock::time_point RealClock::monotonicNow() const { return std::chrono::steady_clock::now(); }

std::chrono::nanoseconds waitDuration(double seconds) {
  // Written as a negation because NaN fails every comparison and so ends here too.
  if (!(seconds > 0)) return {};
  // Tested before the cast: 8e9 seconds are 8e18 nanoseconds, still below the 64-bit limit of
  // about 9.2e18, while a larger value could overflow.
  if (seconds >= static_cast<double>(kLongestWait.count())) return kLongestWait;
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::duration<double>(seconds));
}

void RealClock::sleep(double seconds) { std::this_thread::sleep_for(waitDuration(seconds)); }

SleepOutcome RealClock::sleepInterruptibly(double seconds) {
  sys::WaitingPoint waiting;
  const auto end = std::chrono::steady_clock::now() +
                   std::chrono::duration_cast<std::chrono::steady_clock::duration>(waitDuration(seconds));
  while (true) {
    // Checked before the deadline, so a pending interrupt wins even over a wait of zero seconds.
    if (sys::interruptPending()) return SleepOutcome::Interrupted;
    const auto now = std::chrono::steady_clock::now();
    if (now >= end) return SleepOutcome::Completed;
    // Sleeps in slices of at most kInterruptPoll, which bounds how late an interrupt is noticed.
    std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(end - now, sys::kInterruptPoll));
  }
}

std::string formatLocalTime(const Clock& clock, const char* pattern) {
  const std::tm local = sys::localTime(std::chrono::system_clock::to_time_t(clock.wallNow()));
  char buffer[64];
  // strftime returns 0 when the text and its NUL do not fit, which gives an empty string.
  const std::size_t length = std::strftime(buffer, sizeof buffer, pattern, &local);
  return std::string(buffer, length);
}

std::string nowtime(const Clock& clock) {
  const std::string time = formatLocalTime(clock, "%Y-%m-%d %H:%M:%S");
  return sys::timeZoneMissing() ? time + " UTC" : time;
}

std::string missingZoneLine(const std::string& zone) {
  return "找不到时区 " + text::printable(zone) +
         " 的时区文件（已查找 TZDIR、/usr/share/zoneinfo、$PREFIX/share/zoneinfo），以下时间均为 UTC 时间";
}

std::string localDate(const Clock& clock) { return formatLocalTime(clock, "%Y-%m-%d"); }

}  // namespace morvane::console
