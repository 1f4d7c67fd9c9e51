#include <gtest/gtest.h>

#include "push/channel.h"
#include "testkit/push_fixture.h"

namespace morvane::push {
namespace {

class WeComBotTest : public testkit::PushFixture {};

TEST_F(WeComBotTest, TheKeyGoesInTheQueryAndTheTitleAboveTheText) {
  settings_.channels["QYWX_KEY"] = "botkey";
  EXPECT_TRUE(sendThrough("wecom_bot", "T", "C\n京"));
  const testkit::RecordedRequest request = only();
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.path, "/cgi-bin/webhook/send");
  EXPECT_EQ(request.rawQuery, "key=botkey");
  EXPECT_EQ(request.header("Content-Type"), "application/json");
  EXPECT_EQ(request.body, R"({"msgtype": "text", "text": {"content": "T\n\nC\n\u4eac"}})");
  EXPECT_EQ(printed(), "\n\n企业微信机器人服务启动\n推送成功！\n");
  expectNoSecretPrinted();
}

TEST_F(WeComBotTest, AnAnswerWithoutItsCodeIsARefusal) {
  settings_.channels["QYWX_KEY"] = "botkey";
  pushes_.wecomBotAnswer = R"({"errmsg":"no code"})";
  EXPECT_FALSE(sendThrough("wecom_bot", "T", "C"));
  EXPECT_EQ(printed(), "\n\n企业微信机器人服务启动\n企业微信机器人 的应答中没有 errcode（HTTP 200）\n推送失败！\n");
}

}  // namespace
}  // namespace morvane::push
