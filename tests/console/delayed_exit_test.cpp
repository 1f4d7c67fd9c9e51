#include "console/delayed_exit.h"

#include <gtest/gtest.h>

#include <sstream>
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
  clock_.interruptAtWait(0);
  EXPECT_EQ(finishExit({3, ExitKind::Delayed, kDelayedExitSeconds}, console_, clock_), 3);
  EXPECT_EQ(clock_.sleeps(), (std::vector<testkit::Sleep>{{600, true}, {3, false}}));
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
