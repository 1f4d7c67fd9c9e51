#include "push/channel.h"

#include <gtest/gtest.h>

#include "testkit/push_fixture.h"
#include "testkit/tiny_proxy.h"

namespace morvane::push {
namespace {

using testkit::RecordedRequest;

class TelegramTest : public testkit::PushFixture {};

TEST_F(TelegramTest, TelegramSendsItsParametersAsJsonInTheBody) {
  settings_.channels["TG_BOT_TOKEN"] = "123:tgtoken";
  settings_.channels["TG_USER_ID"] = "42";
  settings_.channels["TG_PROXY_IP"] = "127.0.0.1";  // without a port: no proxy
  sendThrough("telegram_bot", "【Morvane】", "a b/c");
  const RecordedRequest request = only();
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.path, "/bot123:tgtoken/sendMessage");
  EXPECT_EQ(request.rawQuery, "");
  EXPECT_EQ(request.header("Content-Type"), "application/json");
  EXPECT_EQ(request.header("Accept"), "");
  EXPECT_EQ(request.body,
            R"({"chat_id": "42", "text": "\u3010Morvane\u3011\n\na b/c", "disable_web_page_preview": true})");
  EXPECT_EQ(printed(), "\n\ntg服务启动\n推送成功！\n");
  expectNoSecretPrinted();
}

TEST_F(TelegramTest, TelegramOutcomes) {
  settings_.channels["TG_BOT_TOKEN"] = "123:tgtoken";
  settings_.channels["TG_USER_ID"] = "42";
  struct Case {
    std::string answer;
    const char* line;
  };
  // The channel's own line, then one that names the channel and why.
  const Case cases[] = {{R"({"ok":false,"description":"Forbidden: bot was blocked by the user"})",
                         "推送失败！\nTelegram 推送失败：HTTP 200，Forbidden: bot was blocked by the user"},
                        {"<html>bad gateway</html>", "推送失败！\nTelegram 推送失败：HTTP 200"},
                        {R"({"result":1})", "Telegram 的应答中没有 ok\nTelegram 推送失败：HTTP 200"}};
  for (const Case& c : cases) {
    out_.str("");
    telegramAnswer_ = c.answer;
    clock_.sleep(1);  // one message a second to a chat
    sendThrough("telegram_bot", "T", "C");
    EXPECT_EQ(printed(), std::string("\n\ntg服务启动\n") + c.line + "\n") << c.answer;
  }
  // A connection refused: the transport's reason, without the token.
  out_.str("");
  settings_.channels["TG_API_HOST"] = "https://127.0.0.1:1";
  sendThrough("telegram_bot", "T", "C");
  EXPECT_TRUE(
      printed().starts_with("\n\ntg服务启动\nTelegram：服务暂时不可用（连接被拒绝），2 秒后重试一次\n"
                            "推送失败！\nTelegram 推送失败：请求失败："))
      << printed();
  EXPECT_EQ(printed().find("tgtoken"), std::string::npos);
  settings_.channels["TG_API_HOST"].clear();
  out_.str("");
  settings_.channels["TG_USER_ID"].clear();
  sendThrough("telegram_bot", "T", "C");
  EXPECT_EQ(printed(), "\n\ntg服务的bot_token或者user_id未设置!!\n取消推送\n");
}

TEST_F(TelegramTest, AGivenTelegramHostReplacesTheBotApi) {
  settings_.channels["TG_BOT_TOKEN"] = "123:tgtoken";
  settings_.channels["TG_USER_ID"] = "42";
  settings_.channels["TG_API_HOST"] = services_.baseUrl();
  replaceService("MORVANE_TELEGRAM_URL", "https://127.0.0.1:1");  // would fail if used
  sendThrough("telegram_bot", "T", "C");
  EXPECT_EQ(only().path, "/bot123:tgtoken/sendMessage");
}

TEST_F(TelegramTest, TelegramGoesThroughTheGivenProxy) {
  if (!testkit::TinyProxy::installed()) GTEST_SKIP() << "tinyproxy is not installed";
  testkit::TinyProxy proxy(dir_);
  ASSERT_TRUE(proxy.listening());
  settings_.channels["TG_BOT_TOKEN"] = "123:tgtoken";
  settings_.channels["TG_USER_ID"] = "42";
  settings_.channels["TG_PROXY_IP"] = "127.0.0.1";
  settings_.channels["TG_PROXY_PORT"] = std::to_string(proxy.port());
  sendThrough("telegram_bot", "T", "C");
  EXPECT_EQ(printed(), "\n\ntg服务启动\n推送成功！\n");
  EXPECT_EQ(only().path, "/bot123:tgtoken/sendMessage");
  EXPECT_NE((dir_.read("tinyproxy.log") + dir_.read("tinyproxy.out")).find("CONNECT 127.0.0.1:"), std::string::npos)
      << dir_.read("tinyproxy.out");
}

TEST_F(TelegramTest, TheProxyGetsItsCredentialsFromTgProxyAuth) {
  if (!testkit::TinyProxy::installed()) GTEST_SKIP() << "tinyproxy is not installed";
  testkit::TinyProxy proxy(dir_, "panel s3cret-pw");
  ASSERT_TRUE(proxy.listening());
  settings_.channels["TG_BOT_TOKEN"] = "123:tgtoken";
  settings_.channels["TG_USER_ID"] = "42";
  settings_.channels["TG_PROXY_IP"] = "127.0.0.1";
  settings_.channels["TG_PROXY_PORT"] = std::to_string(proxy.port());
  struct Case {
    const char* credentials;
    bool through;
  };
  for (const Case c : {Case{"panel:wrong-pw", false}, Case{"panel:s3cret-pw", true}}) {
    out_.str("");
    settings_.channels["TG_PROXY_AUTH"] = c.credentials;
    sendThrough("telegram_bot", "T", "C");
    EXPECT_EQ(printed().ends_with("推送成功！\n"), c.through) << c.credentials << printed();
    EXPECT_EQ(printed().find("-pw"), std::string::npos);
  }
  EXPECT_EQ(only().path, "/bot123:tgtoken/sendMessage");
}

}  // namespace
}  // namespace morvane::push
