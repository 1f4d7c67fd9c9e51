#include "console/clock.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>

#include "sys/system.h"
#include "testkit/fake_clock.h"

namespace morvane::console {
namespace {

// True when `text` has a digit wherever `shape` has a 9 and the same
// character everywhere else.
bool hasShape(const std::string& text, const std::string& shape) {
  if (text.size() != shape.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (shape[i] == '9' ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != shape[i]) return false;
  }
  return true;
}

TEST(ClockTest, NowtimeIsLocalSecondsPrecision) {
  const testkit::FakeClock clock;
  const std::string zone = sys::timeZoneMissing() ? " UTC" : "";
  EXPECT_TRUE(hasShape(nowtime(clock), "9999-99-99 99:99:99" + zone)) << nowtime(clock);
  EXPECT_TRUE(hasShape(localDate(clock), "9999-99-99")) << localDate(clock);
}

#ifndef _WIN32
// Without TZ and /etc/localtime local time is UTC, and the times say so
// (the static programs' empty roots show that case).
TEST(ClockTest, ATimeZoneFromTzNeedsNoMark) {
  const char* saved = std::getenv("TZ");
  const std::string before = saved != nullptr ? saved : "";
  ::setenv("TZ", "CST-8", 1);
  ::tzset();
  const testkit::FakeClock clock;  // 2026-03-01 08:00:00 UTC
  EXPECT_FALSE(sys::timeZoneMissing());
  EXPECT_EQ(nowtime(clock), "2026-03-01 16:00:00");
  if (saved != nullptr) {
    ::setenv("TZ", before.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}
#endif

TEST(ClockTest, WaitsSaturateInsteadOfOverflowingIntoNoWait) {
  using std::chrono::nanoseconds;
  struct Case {
    double seconds;
    nanoseconds wait;
  };
  const Case cases[] = {
      {0.5, std::chrono::milliseconds(500)},
      {0, nanoseconds(0)},
      {-3, nanoseconds(0)},
      {std::nan(""), nanoseconds(0)},
      {9.3e9, kLongestWait},  // a notice's "s" beyond what nanoseconds hold
      {1e19, kLongestWait},
      {1e308, kLongestWait},
  };
  for (const Case& c : cases) EXPECT_EQ(waitDuration(c.seconds), c.wait) << c.seconds;
  // The longest wait still fits after "now" on the monotonic clock.
  EXPECT_GT(std::chrono::steady_clock::now() + kLongestWait, std::chrono::steady_clock::now());
}

}  // namespace
}  // namespace morvane::console
