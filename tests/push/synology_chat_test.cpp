#include <gtest/gtest.h>

#include "push/channel.h"
#include "testkit/push_fixture.h"

namespace morvane::push {
namespace {

class SynologyChatTest : public testkit::PushFixture {
 protected:
  SynologyChatTest() { settings_.channels = {{"CHAT_URL", pushes_.synologyChatUrl()}, {"CHAT_TOKEN", "chattoken"}}; }
};

// The incoming webhook's payload form, its token at the end of the address
// as Synology gives it.
TEST_F(SynologyChatTest, TheTextGoesAsTheWebhooksPayload) {
  EXPECT_TRUE(sendThrough("synology_chat", "T", "C \"京\""));
  const testkit::RecordedRequest request = only();
  EXPECT_EQ(request.path, "/synology/webapi/entry.cgi");
  EXPECT_EQ(request.rawQuery, "api=SYNO.Chat.External&method=incoming&version=2&token=chattoken");
  EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(request.body, "payload=%7B%22text%22%3A%22T%5Cn%5CnC+%5C%22%E4%BA%AC%5C%22%22%7D");
  EXPECT_EQ(printed(), "\n\nSynology Chat服务启动\n推送成功！\n");
}

TEST_F(SynologyChatTest, ARefusalAndAMissingTokenAreSaid) {
  pushes_.synologyAnswer = R"({"error":{"code":404,"errors":"invalid token"},"success":false})";
  EXPECT_FALSE(sendThrough("synology_chat", "T", "C"));
  settings_.channels.erase("CHAT_TOKEN");
  EXPECT_FALSE(sendThrough("synology_chat", "T", "C"));
  EXPECT_EQ(printed(),
            "\n\nSynology Chat服务启动\n推送失败！Synology Chat 的 success 为 false（HTTP 200）\n"
            "\n\nSynology Chat 的 CHAT_TOKEN 未设置!!\n取消推送\n");
}

}  // namespace
}  // namespace morvane::push
