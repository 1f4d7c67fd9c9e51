#include "push/service_addresses.h"

#include <gtest/gtest.h>

#include "push/channel.h"
#include "push/dispatch.h"
#include "testkit/environment_map.h"
#include "testkit/push_fixture.h"

namespace morvane::push {
namespace {

class PushServicesTest : public testkit::PushFixture {};

TEST_F(PushServicesTest, APlainHttpAddressIsRefusedByTheNameOfItsSetting) {
  configureEveryChannel();
  const std::string plain = "http://" + services_.hostPort();
  struct Case {
    const char* channel;
    const char* variable;  // null: TG_API_HOST
    std::string expected;
  };
  const Case cases[] = {
      {"telegram_bot", nullptr, "\n\ntg服务启动\nTG_API_HOST 不是 https:// 地址，为保护令牌已拒绝推送\n推送失败！\n"},
      {"telegram_bot", "MORVANE_TELEGRAM_URL",
       "\n\ntg服务启动\nMORVANE_TELEGRAM_URL 不是 https:// 地址，为保护令牌已拒绝推送\n推送失败！\n"},
      {"pushplus", "MORVANE_PUSHPLUS_URL",
       "\n\nPUSHPLUS服务启动\nMORVANE_PUSHPLUS_URL 不是 https:// 地址，为保护令牌已拒绝推送\n推送失败！\n"},
      {"bark", "MORVANE_BARK_URL",
       "\n\nbark服务启动\nMORVANE_BARK_URL 不是 https:// 地址，为保护令牌已拒绝推送\nBark推送失败！\n"},
      {"wecom_app", "MORVANE_WECOM_URL", "MORVANE_WECOM_URL 不是 https:// 地址，为保护令牌已拒绝推送\n"},
      {"dingtalk_bot", "MORVANE_DINGTALK_URL",
       "\n\n钉钉机器人服务启动\nMORVANE_DINGTALK_URL 不是 https:// 地址，为保护令牌已拒绝推送\n推送失败！\n"},
      {"feishu_bot", "MORVANE_FEISHU_URL",
       "\n\n飞书机器人服务启动\nMORVANE_FEISHU_URL 不是 https:// 地址，为保护令牌已拒绝推送\n推送失败！\n"},
      {"wxpusher", "MORVANE_WXPUSHER_URL",
       "\n\nWxPusher服务启动\nMORVANE_WXPUSHER_URL 不是 https:// 地址，为保护令牌已拒绝推送\n推送失败！\n"},
  };
  for (const Case& c : cases) {
    std::map<std::string, std::string> variables = pushes_.environment();
    settings_.channels["TG_API_HOST"] = c.variable == nullptr ? plain : "";
    if (c.variable != nullptr) variables[c.variable] = plain;
    pushServices_ = ServiceAddresses(testkit::environmentOf(variables));
    out_.str("");
    notifyMode_ = {c.channel};
    dispatch_.send("T", "C");
    EXPECT_EQ(printed(), c.expected) << c.channel;
    expectNoSecretPrinted();
  }
  EXPECT_TRUE(pushes_.tap().requests().empty());
}

}  // namespace
}  // namespace morvane::push
