#include "console/delayed_exit.h"

#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "testkit/fake_clock.h"

namespace morvane::console {
namespace {

class DelayedExitTest : public ::testing::Test {
 protected:
  std::ostringstream out_;
  std::istringstream in_;
  Console console_{out_, in_};
  testkit::FakeClock clock_;
};

TEST_F(DelayedExitTest, TheDelayedExitPrintsItsLineAndWaitsTenMinutes) {
  EXPECT_EQ(finishExit({2, ExitKind::Delayed, kDelayedExitSeconds}, console_, clock_), 2);
  EXPECT_EQ(out_.str(), "进程睡眠10分钟后自动退出（作用：临时解决exe运行完成后会闪退，可以 kill掉）\n");
  EXPECT_EQ(clock_.sleeps(), (std::vector<testkit::Sleep>{{600, true}}));
}

TEST_F(DelayedExitTest, AnInterruptDuringTheDelayedExitEndsItThreeSecondsLaterWithTheSameCode) {
  // Index 0 is the first wait, the 600 seconds; the three seconds after it are recorded as a
  // second wait with the flag false.
  clock_.interruptAtWait(0);
  EXPECT_EQ(finishExit({3, ExitKind::Delayed, kDelayedExitSeconds}, console_, clock_), 3);
  EXPECT_EQ(clock_.sleeps(), (std::vector<testkit::Sleep>{{600, true}, {3, false}}));
}

// MORVANE_EXIT_WAIT sets the delayed exit's wait, and its line says the
// time; unset, or the design's 600, keeps the design's line. A value that is
// no such number is named, and the design's wait kept.
TEST_F(DelayedExitTest, MorvaneExitWaitSetsTheWaitAndItsLineSaysIt) {
  struct Case {
    std::optional<std::string> setting;
    std::string printed;
    std::vector<testkit::Sleep> sleeps;
  };
  const std::string design = "进程睡眠10分钟后自动退出（作用：临时解决exe运行完成后会闪退，可以 kill掉）\n";
  const Case cases[] = {
      {std::nullopt, design, {{600, true}}},
      {"", design, {{600, true}}},
      {"600", design, {{600, true}}},
      {"0", "进程不等待，立即退出（MORVANE_EXIT_WAIT=0）\n", {}},
      {" 30 ", "进程睡眠30秒后自动退出（MORVANE_EXIT_WAIT=30）\n", {{30, true}}},
      {"120", "进程睡眠2分钟后自动退出（MORVANE_EXIT_WAIT=120）\n", {{120, true}}},
      {"-1", "MORVANE_EXIT_WAIT 应为不小于 0 的秒数，已按 600 秒等待\n" + design, {{600, true}}},
      {"soon", "MORVANE_EXIT_WAIT 应为不小于 0 的秒数，已按 600 秒等待\n" + design, {{600, true}}},
  };
  for (const Case& c : cases) {
    out_.str("");
    testkit::FakeClock clock;
    EXPECT_EQ(finishExit({3, ExitKind::Delayed, kDelayedExitSeconds}, console_, clock, exitWaitFrom(c.setting)), 3);
    EXPECT_EQ(out_.str(), c.printed) << c.setting.value_or("(unset)");
    EXPECT_EQ(clock.sleeps(), c.sleeps) << c.setting.value_or("(unset)");
  }
  // A direct exit keeps its own wait.
  testkit::FakeClock clock;
  EXPECT_EQ(finishExit({1, ExitKind::Direct, 60}, console_, clock, exitWaitFrom("0")), 1);
  EXPECT_EQ(clock.sleeps(), (std::vector<testkit::Sleep>{{60, false}}));
}

TEST_F(DelayedExitTest, ADirectExitWaitsSilently) {
  EXPECT_EQ(finishExit({1, ExitKind::Direct, 60}, console_, clock_), 1);
  EXPECT_EQ(out_.str(), "");
  EXPECT_EQ(clock_.sleeps(), (std::vector<testkit::Sleep>{{60, false}}));
}

// The notice's stop has waited its 300 s at its own waiting point already.
TEST_F(DelayedExitTest, AnExitAfterItsOwnWaitEndsAtOnce) {
  EXPECT_EQ(finishExit({666, ExitKind::AfterOwnWait, 300}, console_, clock_), 666);
  EXPECT_EQ(out_.str(), "");
  EXPECT_TRUE(clock_.sleeps().empty());
}

}  // namespace
}  // namespace morvane::console
