#include "push/dispatch.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>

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
  settings.channels.QYWX_KEY = "k";
  settings.channels.PUSH_KEY = "s";
  EXPECT_EQ(notifyMode(settings),
            (std::vector<std::string>{"pushplus", "telegram_bot", "wecom_app", "bark", "serverchan", "wecom_bot"}));
  // Each later channel by the setting that makes it, after the first four.
  settings::ChannelSettings& channels = settings.channels;
  channels.WEBHOOK_URL = "w";
  channels.WXPUSHER_APP_TOKEN = "x";
  channels.DEER_KEY = "d";
  channels.GOTIFY_TOKEN = "t";  // without GOTIFY_URL: no Gotify
  channels.NTFY_URL = "n";      // without NTFY_TOPIC: no ntfy
  channels.FSKEY = "f";
  channels.DD_BOT_SECRET = "s";  // without DD_BOT_TOKEN: no DingTalk
  EXPECT_EQ(notifyMode(settings),
            (std::vector<std::string>{"pushplus", "telegram_bot", "wecom_app", "bark", "serverchan", "wecom_bot",
                                      "feishu_bot", "pushdeer", "wxpusher", "webhook"}));
  channels.GOTIFY_URL = "g";
  channels.NTFY_TOPIC = "n";
  channels.DD_BOT_TOKEN = "d";
  channels.SMTP_SERVER = "smtp.example.com:465";
  EXPECT_EQ(notifyMode(settings),
            (std::vector<std::string>{"pushplus", "telegram_bot", "wecom_app", "bark", "serverchan", "wecom_bot",
                                      "dingtalk_bot", "feishu_bot", "ntfy", "gotify", "pushdeer", "wxpusher", "webhook",
                                      "email"}));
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

// A report of 200 accounts, as the run's statistics print it.
std::string longReport() {
  std::string report = "###【本次统计 2026-12-16 08:30:00】###\n\n";
  for (int i = 1; i <= 200; ++i) {
    report += "账号" + std::to_string(i) + ":【用户" + std::to_string(i) + "】\n\t└成功入会【15】个，收获【457】京豆\n";
  }
  return report + "\n本次总累计获得：91400 京豆";
}

TEST_F(DispatchTest, ALongReportArrivesWholeInMarkedPartsOnEveryChannel) {
  configureEveryChannel();
  notifyMode_ = notifyMode(settings_);
  std::mutex mutex;
  std::map<std::string, std::vector<std::string>> arrived;  // channel: texts in order
  pushes_.setListener([&](const sandbox::SeenPush& push) {
    std::lock_guard lock(mutex);
    arrived[push.channel].push_back(push.text);
  });
  dispatch_.setFooter("—— Morvane");
  const std::string report = longReport();
  const auto outcomes = dispatch_.send("【Morvane】", report);

  ASSERT_EQ(outcomes.size(), 14u);
  for (const PushOutcome& outcome : outcomes) EXPECT_TRUE(outcome.sent) << outcome.channel;
  std::lock_guard lock(mutex);
  const std::map<std::string, std::size_t> atLeast = {
      {"PushPlus", 1},       {"Telegram", 2},   {"企业微信", 5},   {"Bark", 3}, {"ServerChan", 1},
      {"企业微信机器人", 5}, {"钉钉机器人", 1}, {"飞书机器人", 1}, {"ntfy", 3}, {"Gotify", 1},
      {"PushDeer", 1},       {"WxPusher", 1},   {"Webhook", 1}};
  for (const auto& [channel, parts] : atLeast) {
    const std::vector<std::string>& texts = arrived[channel];
    ASSERT_GE(texts.size(), parts) << channel;
    std::string whole;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      std::string text = texts[i];
      if (texts.size() > 1) {
        const std::string mark = "(" + std::to_string(i + 1) + "/" + std::to_string(texts.size()) + ")\n";
        ASSERT_TRUE(text.starts_with(mark)) << channel << ": " << text.substr(0, 20);
        text.erase(0, mark.size());
      }
      whole += (i == 0 ? "" : "\n") + text;
    }
    EXPECT_EQ(whole, report + "\n\n—— Morvane") << channel;
  }
}

TEST_F(DispatchTest, TheServicesRefuseWhatPassesTheirLimits) {
  configureEveryChannel();
  EXPECT_TRUE(wecom_bot(pushContext_, "T", std::string(2045, 'x')));
  EXPECT_FALSE(wecom_bot(pushContext_, "T", std::string(2046, 'x')));
  // "T\n\n" and the text: one unit, or byte, past each limit.
  EXPECT_TRUE(telegram_bot(pushContext_, "T", std::string(4093, 'x')));
  EXPECT_FALSE(telegram_bot(pushContext_, "T", std::string(4094, 'x')));
  EXPECT_TRUE(wecom_app(pushContext_, "T", std::string(2045, 'x')));
  EXPECT_FALSE(wecom_app(pushContext_, "T", std::string(2046, 'x')));
  EXPECT_FALSE(bark_push(pushContext_, "T", std::string(3000, '\x01')));  // 9 KB once encoded
  EXPECT_TRUE(dingtalk_bot(pushContext_, "T", std::string(19997, 'x')));
  EXPECT_FALSE(dingtalk_bot(pushContext_, "T", std::string(19998, 'x')));
  EXPECT_TRUE(feishu_bot(pushContext_, "T", std::string(19997, 'x')));
  EXPECT_FALSE(feishu_bot(pushContext_, "T", std::string(19998, 'x')));
  // ntfy's body is the text alone.
  EXPECT_TRUE(ntfy(pushContext_, "T", std::string(4096, 'x')));
  EXPECT_FALSE(ntfy(pushContext_, "T", std::string(4097, 'x')));
}

}  // namespace
}  // namespace morvane::push
