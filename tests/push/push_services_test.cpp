#include "push/push_services.h"

#include <gtest/gtest.h>

#include "push/channels.h"
#include "push/dispatch.h"
#include "testkit/push_fixture.h"

namespace morvane::push {
namespace {

class PushServicesTest : public testkit::PushFixture {};

TEST_F(PushServicesTest, APlainHttpAddressIsRefusedByTheNameOfItsSetting) {
  configureEveryChannel();
  const std::string plain = "http://" + services_.hostPort();
  struct Case {
    const char* channel;
    std::string PushServices::*service;  // null: TG_API_HOST
    std::string expected;
  };
  const Case cases[] = {
      {"telegram_bot", nullptr, "\n\ntg服务启动\nTG_API_HOST 不是 https:// 地址，为保护令牌已拒绝推送\n推送失败！\n"},
      {"telegram_bot", &PushServices::telegram,
       "\n\ntg服务启动\nMORVANE_TELEGRAM_URL 不是 https:// 地址，为保护令牌已拒绝推送\n推送失败！\n"},
      {"pushplus", &PushServices::pushplus,
       "\n\nPUSHPLUS服务启动\nMORVANE_PUSHPLUS_URL 不是 https:// 地址，为保护令牌已拒绝推送\n推送失败！\n"},
      {"bark", &PushServices::bark,
       "\n\nbark服务启动\nMORVANE_BARK_URL 不是 https:// 地址，为保护令牌已拒绝推送\nBark推送失败！\n"},
      {"wecom_app", &PushServices::wecom, "MORVANE_WECOM_URL 不是 https:// 地址，为保护令牌已拒绝推送\n"},
      {"dingtalk_bot", &PushServices::dingtalk,
       "\n\n钉钉机器人服务启动\nMORVANE_DINGTALK_URL 不是 https:// 地址，为保护令牌已拒绝推送\n推送失败！\n"},
      {"feishu_bot", &PushServices::feishu,
       "\n\n飞书机器人服务启动\nMORVANE_FEISHU_URL 不是 https:// 地址，为保护令牌已拒绝推送\n推送失败！\n"},
      {"wxpusher", &PushServices::wxpusher,
       "\n\nWxPusher服务启动\nMORVANE_WXPUSHER_URL 不是 https:// 地址，为保护令牌已拒绝推送\n推送失败！\n"},
  };
  for (const Case& c : cases) {
    const PushServices saved = pushServices_;
    // An empty TG_API_HOST leaves Telegram to pushServices_.telegram, so the two Telegram rows are
    // refused under different setting names.
    settings_.TG_API_HOST = c.service == nullptr ? plain : "";
    if (c.service != nullptr) pushServices_.*c.service = plain;
    out_.str("");
    notifyMode_ = {c.channel};
    dispatch_.send("T", "C");
    EXPECT_EQ(printed(), c.expected) << c.channel;
    expectNoSecretPrinted();
    pushServices_ = saved;
  }
  // The loop never clears the recorded requests, so this one check covers every row.
  EXPECT_TRUE(pushes_.tap().requests().empty());
}

}  // namespace
}  // namespace morvane::push
