#include <gtest/gtest.h>

#include <chrono>

#include "push/channel.h"
#include "testkit/push_fixture.h"

namespace morvane::push {
namespace {

class DingTalkBotTest : public testkit::PushFixture {
 protected:
  DingTalkBotTest() {
    // 2025-12-16 12:34:56.123 UTC: the time the signature below was made for.
    clock_.setWallNow(std::chrono::system_clock::time_point(std::chrono::milliseconds(1765888496123)));
    settings_.channels["DD_BOT_TOKEN"] = "ddtoken";
  }
};

// The signature was computed apart from this code (Python's hmac, hashlib,
// base64 and urllib.parse.quote_plus), for this time and this secret.
TEST_F(DingTalkBotTest, ItSendsItsWireSignedWhenASecretIsSet) {
  struct Case {
    std::string secret, query;
  };
  const Case cases[] = {
      {"SECdemo-dingtalk-secret",
       "access_token=ddtoken&timestamp=1765888496123&sign=M1a%2ByTqDLHRiYScWiHNjJgrT9ZnS%2BEMBMvQ0LRs6GMc%3D"},
      {"", "access_token=ddtoken"},
  };
  for (const Case& c : cases) {
    out_.str("");
    pushes_.tap().clearRequests();
    settings_.channels["DD_BOT_SECRET"] = c.secret;
    EXPECT_TRUE(sendThrough("dingtalk_bot", "T", "C\n京")) << c.query;
    const testkit::RecordedRequest request = only();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/robot/send");
    EXPECT_EQ(request.rawQuery, c.query);
    // UTF-8 JSON: the service limits the body, where an escape costs 6 bytes.
    EXPECT_EQ(request.header("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(request.body, R"({"msgtype": "text", "text": {"content": "T\n\nC\n京"}})");
    EXPECT_EQ(printed(), "\n\n钉钉机器人服务启动\n推送成功！\n");
    expectNoSecretPrinted();
  }
}

TEST_F(DingTalkBotTest, ARefusalIsSaid) {
  settings_.channels["DD_BOT_SECRET"] = "SECddsecret";
  pushes_.dingtalkAnswer = R"({"errcode":310000,"errmsg":"sign not match"})";
  EXPECT_FALSE(sendThrough("dingtalk_bot", "T", "C"));
  EXPECT_EQ(printed(), "\n\n钉钉机器人服务启动\n推送失败！钉钉机器人 的 errcode 为 310000\n");
  expectNoSecretPrinted();
}

}  // namespace
}  // namespace morvane::push
