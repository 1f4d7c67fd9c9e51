#include <gtest/gtest.h>

#include <chrono>

#include "push/channel.h"
#include "testkit/push_fixture.h"

namespace morvane::push {
namespace {

class FeishuBotTest : public testkit::PushFixture {
 protected:
  FeishuBotTest() {
    // 2025-12-16 12:34:56.123 UTC: the time the signature below was made for.
    clock_.setWallNow(std::chrono::system_clock::time_point(std::chrono::milliseconds(1765888496123)));
    settings_.channels["FSKEY"] = "fskey";
  }
};

// The signature was computed apart from this code (Python's hmac, hashlib
// and base64), for this time and this secret.
TEST_F(FeishuBotTest, ItSendsItsWireSignedWhenASecretIsSet) {
  struct Case {
    std::string secret, body;
  };
  const Case cases[] = {
      {"demo-feishu-secret", R"({"timestamp": "1765888496", "sign": "iS11YOx7+Hav/GbHKFcGYgXgzTCTEma09+Xhyv29zgU=", )"
                             R"("msg_type": "text", "content": {"text": "T\n\nC\n京"}})"},
      {"", R"({"msg_type": "text", "content": {"text": "T\n\nC\n京"}})"},
  };
  for (const Case& c : cases) {
    out_.str("");
    pushes_.tap().clearRequests();
    settings_.channels["FSSECRET"] = c.secret;
    EXPECT_TRUE(sendThrough("feishu_bot", "T", "C\n京")) << c.secret;
    const testkit::RecordedRequest request = only();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/open-apis/bot/v2/hook/fskey");
    EXPECT_EQ(request.rawQuery, "");
    // UTF-8 JSON: the service limits the body, where an escape costs 6 bytes.
    EXPECT_EQ(request.header("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(request.body, c.body);
    EXPECT_EQ(printed(), "\n\n飞书机器人服务启动\n推送成功！\n");
    expectNoSecretPrinted();
  }
}

TEST_F(FeishuBotTest, AnAnswerWithoutItsCodeIsARefusal) {
  settings_.channels["FSSECRET"] = "fssecret";
  pushes_.feishuAnswer = R"({"StatusCode":19021,"msg":"sign match fail"})";
  EXPECT_FALSE(sendThrough("feishu_bot", "T", "C"));
  EXPECT_EQ(printed(), "\n\n飞书机器人服务启动\n飞书机器人 的应答中没有 code（HTTP 200）\n推送失败！\n");
  expectNoSecretPrinted();
}

}  // namespace
}  // namespace morvane::push
