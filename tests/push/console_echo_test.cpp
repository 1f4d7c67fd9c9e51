#include <gtest/gtest.h>

#include "push/channel.h"
#include "testkit/push_fixture.h"

namespace morvane::push {
namespace {

class ConsoleEchoTest : public testkit::PushFixture {};

// CONSOLE set true (in any of the flag words) writes the push on the
// console; anything else leaves the channel out.
TEST_F(ConsoleEchoTest, ATrueConsoleWritesThePushThere) {
  for (const auto& [value, on] :
       {std::pair{"true", true}, {"True", true}, {"1", true}, {"false", false}, {"", false}}) {
    settings_.channels = {{"CONSOLE", value}};
    EXPECT_EQ(notifyMode(settings_) == std::vector<std::string>{"console"}, on) << value;
  }
  settings_.channels = {{"CONSOLE", "true"}};
  EXPECT_TRUE(sendThrough("console", "【Morvane】", "第一行\n第二行"));
  EXPECT_EQ(printed(), "\n\n控制台服务启动\n【Morvane】\n\n第一行\n第二行\n推送成功！\n");
  EXPECT_TRUE(pushes_.tap().requests().empty());
}

}  // namespace
}  // namespace morvane::push
