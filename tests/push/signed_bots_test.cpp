#include <gtest/gtest.h>

#include <chrono>

#include "push/channel.h"
#include "testkit/push_fixture.h"

namespace morvane::push {
namespace {

class SignedBotsTest : public testkit::PushFixture {
 protected:
  SignedBotsTest() {
    // 2025-12-16 12:34:56.123 UTC: the time the signatures below were made for.
    clock_.setWallNow(std::chrono::system_clock::time_point(std::chrono::milliseconds(1765888496123)));
  }
};

// The signatures were computed apart from this code (Python's hmac, hashlib,
// base64 and urllib.parse.quote_plus), for this time and these secrets.
TEST_F(SignedBotsTest, EachBotSendsItsWireSignedWhenASecretIsSet) {
  struct Case {
    const char* channel;  // in notify_mode
    std::string secret;
    std::string path, query, body, started;
  };
  const Case cases[] = {
      {"dingtalk_bot", "SECdemo-dingtalk-secret", "/robot/send",
       "access_token=ddtoken&timestamp=1765888496123&sign=M1a%2ByTqDLHRiYScWiHNjJgrT9ZnS%2BEMBMvQ0LRs6GMc%3D",
       R"({"msgtype": "text", "text": {"content": "T\n\nC\n京"}})", "钉钉机器人服务启动"},
      {"dingtalk_bot", "", "/robot/send", "access_token=ddtoken",
       R"({"msgtype": "text", "text": {"content": "T\n\nC\n京"}})", "钉钉机器人服务启动"},
      {"feishu_bot", "demo-feishu-secret", "/open-apis/bot/v2/hook/fskey", "",
       R"({"timestamp": "1765888496", "sign": "iS11YOx7+Hav/GbHKFcGYgXgzTCTEma09+Xhyv29zgU=", )"
       R"("msg_type": "text", "content": {"text": "T\n\nC\n京"}})",
       "飞书机器人服务启动"},
      {"feishu_bot", "", "/open-apis/bot/v2/hook/fskey", "",
       R"({"msg_type": "text", "content": {"text": "T\n\nC\n京"}})", "飞书机器人服务启动"},
  };
  settings_.channels["DD_BOT_TOKEN"] = "ddtoken";
  settings_.channels["FSKEY"] = "fskey";
  for (const Case& c : cases) {
    out_.str("");
    pushes_.tap().clearRequests();
    settings_.channels["DD_BOT_SECRET"] = c.secret;
    settings_.channels["FSSECRET"] = c.secret;
    EXPECT_TRUE(sendThrough(c.channel, "T", "C\n京")) << c.path;
    const testkit::RecordedRequest request = only();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, c.path);
    EXPECT_EQ(request.rawQuery, c.query);
    // UTF-8 JSON: the services limit the body, where an escape costs 6 bytes.
    EXPECT_EQ(request.header("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(request.body, c.body);
    EXPECT_EQ(printed(), "\n\n" + c.started + "\n推送成功！\n");
    expectNoSecretPrinted();
  }
}

TEST_F(SignedBotsTest, RefusalsAreSaid) {
  configureEveryChannel();
  pushes_.dingtalkAnswer = R"({"errcode":310000,"errmsg":"sign not match"})";
  pushes_.feishuAnswer = R"({"StatusCode":19021,"msg":"sign match fail"})";
  EXPECT_FALSE(sendThrough("dingtalk_bot", "T", "C"));
  EXPECT_FALSE(sendThrough("feishu_bot", "T", "C"));
  EXPECT_EQ(printed(),
            "\n\n钉钉机器人服务启动\n推送失败！钉钉机器人 的 errcode 为 310000\n"
            "\n\n飞书机器人服务启动\n飞书机器人 的应答中没有 code（HTTP 200）\n推送失败！\n");
  expectNoSecretPrinted();
}

}  // namespace
}  // namespace morvane::push
