#include "push/dispatch.h"

#include <gtest/gtest.h>

#include "push/channels.h"
#include "testkit/push_fixture.h"

namespace morvane::push {
namespace {

class DispatchTest : public testkit::PushFixture {};

TEST(NotifyModeTest, ChannelsWithTheirSettingsInFixedOrder) {
  settings::Settings settings;
  EXPECT_TRUE(notifyMode(settings).empty());
  settings.BARK = "b";
  settings.QYWX_AM = "q";
  settings.TG_BOT_TOKEN = "t";  // without TG_USER_ID: no Telegram
  settings.PUSH_PLUS_TOKEN = "p";
  EXPECT_EQ(notifyMode(settings), (std::vector<std::string>{"pushplus", "wecom_app", "bark"}));
  settings.TG_USER_ID = "u";
  EXPECT_EQ(notifyMode(settings), (std::vector<std::string>{"pushplus", "telegram_bot", "wecom_app", "bark"}));
}

TEST_F(DispatchTest, SendAppendsTheFooterAndFollowsNotifyMode) {
  settings_.PUSH_PLUS_TOKEN = "pptoken";
  settings_.BARK = "barkkey";
  notifyMode_ = {"pushplus", "bark"};
  dispatch_.setFooter("尾注");
  dispatch_.send("T", "C");
  const auto requests = pushes_.tap().requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].path, "/send");
  EXPECT_NE(requests[0].body.find(R"("content": "C\n\n\u5c3e\u6ce8")"), std::string::npos) << requests[0].body;
  EXPECT_EQ(requests[1].path, "/barkkey/T/C%0A%0A%E5%B0%BE%E6%B3%A8");
  EXPECT_EQ(printed(), "\n\nPUSHPLUS服务启动\n推送成功！\n\n\nbark服务启动\n推送成功！\n");
  expectNoSecretPrinted();
}

TEST_F(DispatchTest, NothingIsSentWithoutChannels) {
  dispatch_.send("T", "C");
  EXPECT_TRUE(pushes_.tap().requests().empty());
  EXPECT_EQ(printed(), "");
}

}  // namespace
}  // namespace morvane::push
