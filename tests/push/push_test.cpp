/*
 * Drives the push channels and the dispatcher against one loopback HTTPS server and compares what
 * reached it and what was printed, often byte for byte. A test fills settings_, then calls a
 * channel with pushContext_ or goes through dispatch_.send with notifyMode_ chosen, and reads the
 * requests back from pushes_.tap(). The answer strings are references into pushes_, so a new value
 * set in mid-test changes the next reply. Requests and output pile up until cleared, so a test
 * with several passes must empty whichever it compares in full.
 */
#include <gtest/gtest.h>

#include "push/channels.h"
#include "push/dispatch.h"
#include "testkit/run_fixture.h"
#include "testkit/test_world.h"
#include "testkit/tiny_proxy.h"

namespace morvane::push {
namespace {

using testkit::RecordedRequest;

// The settings are filled in another order than the results list them, so the order must come from
// notifyMode itself. Adding TG_USER_ID last puts telegram_bot in second place, not at the end.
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

// The four push services on one loopback server, with answers to choose.
class PushTest : public testkit::RunFixture {
 protected:
  // All four get the same base URL, so their order here does not matter; the tests tell the
  // services apart by request path.
  PushTest() { pushServices_ = {services_.baseUrl(), services_.baseUrl(), services_.baseUrl(), services_.baseUrl()}; }

  // For tests that expect exactly one request since the last clearing. ASSERT_EQ cannot be used in
  // a function that returns a value, so a wrong count is recorded as a failure and an empty record
  // stands in when there is nothing to index.
  RecordedRequest only() {
    const auto requests = pushes_.tap().requests();
    EXPECT_EQ(requests.size(), 1u);
    return requests.empty() ? RecordedRequest{} : requests[0];
  }
  // Looks only at the output since the last out_.str(""), so call it before clearing the text it
  // should cover.
  void expectNoSecretPrinted() {
    for (const char* secret : {"123:tgtoken", "pptoken", "barkkey", "corpsecret", "tok123"}) {
      EXPECT_EQ(printed().find(secret), std::string::npos) << secret;
    }
  }

  testkit::TestPushServices pushes_;
  // This reference and the ones below bind into pushes_, so they must stay declared after it:
  // members are initialized in declaration order.
  sandbox::HttpsServer& services_ = pushes_.server();
  std::string& telegramAnswer_ = pushes_.telegramAnswer;
  std::string& pushplusAnswer_ = pushes_.pushplusAnswer;
  std::string& tokenAnswer_ = pushes_.tokenAnswer;
  std::string& wecomAnswer_ = pushes_.wecomAnswer;
};

TEST_F(PushTest, SendAppendsTheFooterAndFollowsNotifyMode) {
  settings_.PUSH_PLUS_TOKEN = "pptoken";
  settings_.BARK = "barkkey";
  notifyMode_ = {"pushplus", "bark"};
  dispatch_.setFooter("尾注");
  dispatch_.send("T", "C");
  const auto requests = pushes_.tap().requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].path, "/send");
  // The footer is joined to the content by a blank line before the channel encodes it: "C" and
  // "尾注" become "C\n\n尾注", here written with JSON escapes.
  EXPECT_NE(requests[0].body.find(R"("content": "C\n\n\u5c3e\u6ce8")"), std::string::npos) << requests[0].body;
  // The same joined text as a path segment: each line break becomes %0A, and the three UTF-8 bytes
  // of 尾 become %E5%B0%BE.
  EXPECT_EQ(requests[1].path, "/barkkey/T/C%0A%0A%E5%B0%BE%E6%B3%A8");
  EXPECT_EQ(printed(), "\n\nPUSHPLUS服务启动\n推送成功！\n\n\nbark服务启动\n推送成功！\n");
  expectNoSecretPrinted();
}

TEST_F(PushTest, NothingIsSentWithoutChannels) {
  dispatch_.send("T", "C");
  EXPECT_TRUE(pushes_.tap().requests().empty());
  EXPECT_EQ(printed(), "");
}

TEST_F(PushTest, TelegramSendsItsParametersInTheQuery) {
  settings_.TG_BOT_TOKEN = "123:tgtoken";
  settings_.TG_USER_ID = "42";
  settings_.TG_PROXY_IP = "127.0.0.1";  // without a port: no proxy
  telegram_bot(pushContext_, "【Morvane】", "a b/c");
  const RecordedRequest request = only();
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.path, "/bot123:tgtoken/sendMessage");
  // Title and content are joined by a blank line and then form-encoded: the two breaks give
  // %0A%0A, and "a b/c" gives "a+b%2Fc". The whole message travels here, which is why the body
  // below is empty.
  EXPECT_EQ(request.rawQuery, "chat_id=42&text=%E3%80%90Morvane%E3%80%91%0A%0Aa+b%2Fc&disable_web_page_preview=true");
  EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(request.header("Accept"), "");
  EXPECT_EQ(request.body, "");
  EXPECT_EQ(printed(), "\n\ntg服务启动\n推送成功！\n");
  expectNoSecretPrinted();
}

TEST_F(PushTest, TelegramOutcomes) {
  settings_.TG_BOT_TOKEN = "123:tgtoken";
  settings_.TG_USER_ID = "42";
  struct Case {
    std::string answer;
    const char* line;
  };
  // An answer that is not JSON counts as a plain failure, like "ok":false, while valid JSON
  // without ok gets a message of its own.
  const Case cases[] = {{R"({"ok":false,"description":"Forbidden"})", "推送失败！"},
                        {"<html>bad gateway</html>", "推送失败！"},
                        {R"({"result":1})", "Telegram 的应答中没有 ok"}};
  for (const Case& c : cases) {
    out_.str("");
    telegramAnswer_ = c.answer;
    telegram_bot(pushContext_, "T", "C");
    EXPECT_EQ(printed(), std::string("\n\ntg服务启动\n") + c.line + "\n") << c.answer;
  }
  out_.str("");
  // One missing half of the pair is enough to cancel, and the cancelling text replaces the usual
  // start line.
  settings_.TG_USER_ID.clear();
  telegram_bot(pushContext_, "T", "C");
  EXPECT_EQ(printed(), "\n\ntg服务的bot_token或者user_id未设置!!\n取消推送\n");
}

TEST_F(PushTest, AGivenTelegramHostReplacesTheBotApi) {
  settings_.TG_BOT_TOKEN = "123:tgtoken";
  settings_.TG_USER_ID = "42";
  settings_.TG_API_HOST = services_.baseUrl();
  pushServices_.telegram = "https://127.0.0.1:1";  // would fail if used
  telegram_bot(pushContext_, "T", "C");
  EXPECT_EQ(only().path, "/bot123:tgtoken/sendMessage");
}

TEST_F(PushTest, PushPlusSendsItsBodyByteForByte) {
  settings_.PUSH_PLUS_TOKEN = "pptoken";
  pushplus_bot(pushContext_, "标题", "第一行\n第二行 \"引号\"");
  const RecordedRequest request = only();
  EXPECT_EQ(request.path, "/send");
  EXPECT_EQ(request.header("Content-Type"), "application/json");
  EXPECT_EQ(
      request.body,
      R"({"token": "pptoken", "title": "\u6807\u9898", "content": "\u7b2c\u4e00\u884c\n\u7b2c\u4e8c\u884c \"\u5f15\u53f7\""})");
  EXPECT_EQ(printed(), "\n\nPUSHPLUS服务启动\n推送成功！\n");
  out_.str("");
  // A code that is the string "200" is not taken for success.
  pushplusAnswer_ = R"({"code":"200"})";
  pushplus_bot(pushContext_, "T", "C");
  EXPECT_EQ(printed(), "\n\nPUSHPLUS服务启动\n推送失败！\n");
  out_.str("");
  settings_.PUSH_PLUS_TOKEN.clear();
  pushplus_bot(pushContext_, "T", "C");
  EXPECT_EQ(printed(), "\n\nPUSHPLUS服务的token未设置!!\n取消推送\n");
}

TEST_F(PushTest, BarkKeepsTheContentOneSegmentAndLeavesTheTitleToTheClient) {
  settings_.BARK = "barkkey";
  bark_push(pushContext_, "【Morvane】Cookie 已失效！", "账号1 a/b");
  // Title and content are encoded differently: a space becomes %20 in the title but + in the
  // content. The slash in "a/b" becomes %2F; left bare, it would split the content into two path
  // segments.
  EXPECT_EQ(only().path,
            "/barkkey/%E3%80%90Morvane%E3%80%91Cookie%20%E5%B7%B2%E5%A4%B1%E6%95%88%EF%BC%81/"
            "%E8%B4%A6%E5%8F%B71+a%2Fb");
  EXPECT_EQ(printed(), "\n\nbark服务启动\n推送成功！\n");
  out_.str("");
  pushes_.tap().setResetConnections(true);
  bark_push(pushContext_, "T", "C");
  // rfind with position 0 is a prefix test. The text after 请求失败 describes the transport error, so
  // only the start and the closing line are compared.
  EXPECT_EQ(printed().rfind("\n\nbark服务启动\n请求失败", 0), 0u) << printed();
  EXPECT_NE(printed().find("\nBark推送失败！\n"), std::string::npos);
  expectNoSecretPrinted();
}

TEST_F(PushTest, WeComTakesFourOrFiveParts) {
  // Three and six comma-separated parts, one below and one above the accepted range; both are
  // refused before any request goes out.
  for (const char* setting : {"corp,corpsecret,@all", "corp,corpsecret,@all,1000002,media,extra"}) {
    out_.str("");
    settings_.QYWX_AM = setting;
    wecom_app(pushContext_, "T", "C");
    EXPECT_EQ(printed(), "QYWX_AM 设置错误！！\n取消推送\n") << setting;
  }
  settings_.QYWX_AM.clear();
  out_.str("");
  wecom_app(pushContext_, "T", "C");
  EXPECT_EQ(printed(), "QYWX_AM 并未设置！！\n取消推送\n");
  EXPECT_TRUE(pushes_.tap().requests().empty());
}

TEST_F(PushTest, WeComSendsTextWithAFreshToken) {
  // An empty fifth part counts as no media id, so both settings produce the same text message.
  for (const char* setting : {"corp,corpsecret,@all,1000002", "corp,corpsecret,@all,1000002,"}) {
    pushes_.tap().clearRequests();
    out_.str("");
    settings_.QYWX_AM = setting;
    wecom_app(pushContext_, "标题", "内容");
    const auto requests = pushes_.tap().requests();
    // Each pass makes two requests: the token is fetched anew with the corp id and secret, then
    // carried in the query of the message request.
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "/cgi-bin/gettoken");
    EXPECT_EQ(requests[0].rawQuery, "corpid=corp&corpsecret=corpsecret");
    EXPECT_EQ(requests[1].path, "/cgi-bin/message/send");
    EXPECT_EQ(requests[1].rawQuery, "access_token=tok123");
    EXPECT_EQ(requests[1].header("Content-Type"), "");
    EXPECT_EQ(
        requests[1].body,
        R"({"touser": "@all", "msgtype": "text", "agentid": "1000002", "text": {"content": "\u6807\u9898\n\n\u5185\u5bb9"}, "safe": "0"})");
    EXPECT_EQ(printed(), "推送成功！\n");
    expectNoSecretPrinted();
  }
}

TEST_F(PushTest, WeComSendsAnArticleWhenGivenAMediaId) {
  settings_.QYWX_AM = "corp,corpsecret,@all,1000002,media9";
  wecom_app(pushContext_, "T", "a\nb");
  const auto requests = pushes_.tap().requests();
  ASSERT_EQ(requests.size(), 2u);
  // Only the article's content has its line breaks turned into <br/>: "a\nb" becomes "a<br/>b"
  // there, while digest keeps the break. The fifth part of the setting arrives as thumb_media_id.
  EXPECT_EQ(requests[1].body,
            R"({"touser": "@all", "msgtype": "mpnews", "agentid": "1000002", "mpnews": {"articles": [{"title": "T", )"
            R"("thumb_media_id": "media9", "author": "Author", "content_source_url": "", "content": "a<br/>b", )"
            R"("digest": "a\nb"}]}})");
}

TEST_F(PushTest, WeComReportsTheServersRefusal) {
  settings_.QYWX_AM = "corp,corpsecret,@all,1000002";
  wecomAnswer_ = R"({"errcode":60020,"errmsg":"not allow to access from your ip"})";
  wecom_app(pushContext_, "T", "C");
  EXPECT_EQ(printed(), "推送失败！错误信息如下：\n not allow to access from your ip\n");
  out_.str("");
  // wecomAnswer_ still holds the refusal from above, yet its text is not printed this time:
  // without an access_token the push ends after the first request.
  tokenAnswer_ = R"({"errcode":40001,"errmsg":"invalid credential"})";
  wecom_app(pushContext_, "T", "C");
  EXPECT_EQ(printed(), "企业微信的应答中没有 access_token\n");
  expectNoSecretPrinted();
}

TEST_F(PushTest, APlainHttpAddressIsRefusedByTheNameOfItsSetting) {
  settings_.TG_BOT_TOKEN = "123:tgtoken";
  settings_.TG_USER_ID = "42";
  settings_.PUSH_PLUS_TOKEN = "pptoken";
  settings_.BARK = "barkkey";
  settings_.QYWX_AM = "corp,corpsecret,@all,1000002";
  // The host and port are the test server's own, so the scheme is the only thing wrong with the
  // address.
  const std::string plain = "http://" + services_.hostPort();
  struct Case {
    const char* channel;
    std::string PushServices::*service;  // null: TG_API_HOST
    std::string expected;
  };
  // Each text is the channel's whole output. WeCom prints neither a start line nor a closing
  // failure line, and Bark's closing line carries its name.
  const Case cases[] = {
      {"telegram_bot", nullptr, "\n\ntg服务启动\nTG_API_HOST 不是 https:// 地址，为保护令牌已拒绝推送\n推送失败！\n"},
      {"telegram_bot", &PushServices::telegram,
       "\n\ntg服务启动\nMORVANE_TELEGRAM_URL 不是 https:// 地址，为保护令牌已拒绝推送\n推送失败！\n"},
      {"pushplus", &PushServices::pushplus,
       "\n\nPUSHPLUS服务启动\nMORVANE_PUSHPLUS_URL 不是 https:// 地址，为保护令牌已拒绝推送\n推送失败！\n"},
      {"bark", &PushServices::bark,
       "\n\nbark服务启动\nMORVANE_BARK_URL 不是 https:// 地址，为保护令牌已拒绝推送\nBark推送失败！\n"},
      {"wecom_app", &PushServices::wecom, "MORVANE_WECOM_URL 不是 https:// 地址，为保护令牌已拒绝推送\n"},
  };
  for (const Case& c : cases) {
    const PushServices saved = pushServices_;
    settings_.TG_API_HOST = c.service == nullptr ? plain : "";
    if (c.service != nullptr) pushServices_.*c.service = plain;
    out_.str("");
    notifyMode_ = {c.channel};
    dispatch_.send("T", "C");
    EXPECT_EQ(printed(), c.expected) << c.channel;
    expectNoSecretPrinted();
    // Put back so that each row starts from the fixture's addresses and changes just one thing.
    pushServices_ = saved;
  }
  EXPECT_TRUE(pushes_.tap().requests().empty());
}

TEST_F(PushTest, TelegramGoesThroughTheGivenProxy) {
  if (!testkit::TinyProxy::installed()) GTEST_SKIP() << "tinyproxy is not installed";
  testkit::TinyProxy proxy(dir_);
  ASSERT_TRUE(proxy.listening());
  settings_.TG_BOT_TOKEN = "123:tgtoken";
  settings_.TG_USER_ID = "42";
  settings_.TG_PROXY_IP = "127.0.0.1";
  // The proxy is used only when both address and port are set, and the port is known only once the
  // proxy is running.
  settings_.TG_PROXY_PORT = std::to_string(proxy.port());
  telegram_bot(pushContext_, "T", "C");
  EXPECT_EQ(printed(), "\n\ntg服务启动\n推送成功！\n");
  EXPECT_EQ(only().path, "/bot123:tgtoken/sendMessage");
  EXPECT_NE((dir_.read("tinyproxy.log") + dir_.read("tinyproxy.out")).find("CONNECT 127.0.0.1:"), std::string::npos)
      << dir_.read("tinyproxy.out");
}

}  // namespace
}  // namespace morvane::push
