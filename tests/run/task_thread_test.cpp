#include "run/task_thread.h"

#include <gtest/gtest.h>

#include <csignal>
#include <future>
#include <stdexcept>

#include "console/exit_request.h"
#include "sys/signals.h"

namespace morvane::run {
namespace {

TEST(TaskThreadTest, RunsItsFunctionAndKeepsAFailure) {
  int value = 0;
  TaskThread task([&] { value = 42; });
  task.join();
  EXPECT_EQ(value, 42);
  EXPECT_EQ(task.failure(), "");

  TaskThread failing([] { throw std::runtime_error("boom"); });
  failing.join();
  EXPECT_EQ(failing.failure(), "boom");
}

TEST(TaskThreadTest, AnInterruptEndsTheWaitWhileTheTaskGoesOn) {
  sys::installInterruptHandler(console::codeOf(console::ExitCause::Interrupted));
  auto release = std::make_shared<std::promise<void>>();
  TaskThread task([gate = release->get_future().share()] { gate.wait(); });
  {
    sys::WaitingPoint waiting;  // so the interrupt below only raises the flag
    std::raise(SIGINT);
    EXPECT_EQ(task.joinUnlessInterrupted(), WaitOutcome::Interrupted);
  }
  release->set_value();
  task.join();
  EXPECT_EQ(task.joinUnlessInterrupted(), WaitOutcome::Finished);
}

TEST(InterruptDeathTest, AnInterruptOutsideAWaitingPointEndsTheProcessWithCode130) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        sys::installInterruptHandler(console::codeOf(console::ExitCause::Interrupted));
        std::raise(SIGINT);
      },
      ::testing::ExitedWithCode(130), "");
}

}  // namespace
}  // namespace morvane::run
