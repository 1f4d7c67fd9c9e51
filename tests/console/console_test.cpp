#include "console/console.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <sstream>

#include "console/clock.h"
#include "console/delayed_exit.h"
#include "settings/settings.h"
#include "testkit/fake_clock.h"

namespace morvane::console {
namespace {

class ConsoleTest : public ::testing::Test {
 protected:
  std::ostringstream out_;
  std::istringstream in_;
  Console console_{out_, in_};
  testkit::FakeClock clock_;
};

TEST_F(ConsoleTest, MessagesArePrintedAndCollectedEachAfterALineBreak) {
  console_.message("A");
  console_.message("B\nC");
  EXPECT_EQ(out_.str(), "A\nB\nC\n");
  EXPECT_EQ(console_.report(), "\nA\nB\nC");
}

// Whatever a line holds from outside (a shop id, a push service's error
// text), the terminal never obeys a control sequence in it.
TEST_F(ConsoleTest, EveryWayOutPassesThePrintableFilter) {
  const std::string sequence = "\x1B]0;owned\x07\x1B[2J";
  const std::string shown = "\xEF\xBF\xBD]0;owned\xEF\xBF\xBD\xEF\xBF\xBD[2J";
  console_.print("a" + sequence);
  console_.write("\rb" + sequence + "\n");
  console_.message("c\t" + sequence);
  console_.printinfo("d" + sequence, true);
  EXPECT_EQ(out_.str(), "a" + shown + "\n\rb" + shown + "\nc\t" + shown + "\nd" + shown + "\n");
  EXPECT_EQ(console_.report(), "\nc\t" + shown);
}

TEST_F(ConsoleTest, DetailLinesShowOnlyWhenPrintlogIsFalse) {
  for (const settings::Flag printlog : {settings::Flag::Unset, settings::Flag::True, settings::Flag::False}) {
    settings::Settings settings;
    settings.printlog = printlog;
    console_.printinfo(printlog == settings::Flag::False ? "false" : "hidden", settings::showsDetails(settings));
  }
  EXPECT_EQ(out_.str(), "false\n");
  EXPECT_EQ(console_.report(), "");
}

TEST_F(ConsoleTest, ReadsOneLineAfterThePromptAndNothingFromAClosedInput) {
  in_.str("1\n");
  EXPECT_EQ(console_.readLine("正在等待您的选择："), "1");
  EXPECT_EQ(console_.readLine("again:"), std::nullopt);
  EXPECT_EQ(out_.str(), "正在等待您的选择：again:");
}

// True when `text` has a digit wherever `shape` has a 9 and the same
// character everywhere else.
bool hasShape(const std::string& text, const std::string& shape) {
  if (text.size() != shape.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (shape[i] == '9' ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != shape[i]) return false;
  }
  return true;
}

TEST_F(ConsoleTest, NowtimeIsLocalSecondsPrecision) {
  EXPECT_TRUE(hasShape(nowtime(clock_), "9999-99-99 99:99:99")) << nowtime(clock_);
  EXPECT_TRUE(hasShape(localDate(clock_), "9999-99-99")) << localDate(clock_);
}

TEST_F(ConsoleTest, TheDelayedExitPrintsItsLineAndWaitsTenMinutes) {
  EXPECT_EQ(finishExit({2, ExitKind::Delayed, kDelayedExitSeconds}, console_, clock_), 2);
  EXPECT_EQ(out_.str(), "进程睡眠10分钟后自动退出（作用：临时解决exe运行完成后会闪退，可以 kill掉）\n");
  EXPECT_EQ(clock_.sleeps(), (std::vector<testkit::Sleep>{{600, true}}));
}

TEST_F(ConsoleTest, AnInterruptDuringTheDelayedExitEndsItThreeSecondsLaterWithTheSameCode) {
  clock_.interruptAtWait(0);
  EXPECT_EQ(finishExit({3, ExitKind::Delayed, kDelayedExitSeconds}, console_, clock_), 3);
  EXPECT_EQ(clock_.sleeps(), (std::vector<testkit::Sleep>{{600, true}, {3, false}}));
}

TEST_F(ConsoleTest, ADirectExitWaitsSilently) {
  EXPECT_EQ(finishExit({1, ExitKind::Direct, 60}, console_, clock_), 1);
  EXPECT_EQ(out_.str(), "");
  EXPECT_EQ(clock_.sleeps(), (std::vector<testkit::Sleep>{{60, false}}));
}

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
