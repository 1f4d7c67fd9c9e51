#include "push/channel.h"

#include <gtest/gtest.h>

#include "testkit/push_fixture.h"

namespace morvane::push {
namespace {

using testkit::RecordedRequest;

class PushPlusTest : public testkit::PushFixture {};

TEST_F(PushPlusTest, PushPlusSendsItsBodyByteForByte) {
  settings_.channels["PUSH_PLUS_TOKEN"] = "pptoken";
  sendThrough("pushplus", "标题", "第一行\n第二行 \"引号\"");
  const RecordedRequest request = only();
  EXPECT_EQ(request.path, "/send");
  EXPECT_EQ(request.header("Content-Type"), "application/json");
  EXPECT_EQ(
      request.body,
      R"({"token": "pptoken", "title": "\u6807\u9898", "content": "\u7b2c\u4e00\u884c\n\u7b2c\u4e8c\u884c \"\u5f15\u53f7\""})");
  EXPECT_EQ(printed(), "\n\nPUSHPLUS服务启动\n推送成功！\n");
  out_.str("");
  pushplusAnswer_ = R"({"code":"200"})";
  sendThrough("pushplus", "T", "C");
  EXPECT_EQ(printed(), "\n\nPUSHPLUS服务启动\n推送失败！\nPushPlus 推送失败：HTTP 200，code \"200\"\n");
  out_.str("");
  pushplusAnswer_ = R"({"code":900,"msg":"用户账号使用受限"})";
  sendThrough("pushplus", "T", "C");
  EXPECT_EQ(printed(), "\n\nPUSHPLUS服务启动\n推送失败！\nPushPlus 推送失败：HTTP 200，用户账号使用受限，code 900\n");
  out_.str("");
  settings_.channels["PUSH_PLUS_TOKEN"].clear();
  sendThrough("pushplus", "T", "C");
  EXPECT_EQ(printed(), "\n\nPUSHPLUS服务的token未设置!!\n取消推送\n");
}

// The panel's options follow the design's three members, each only when
// set: PUSH_PLUS_USER sends the report to the group, not to the token's
// owner.
TEST_F(PushPlusTest, ThePanelsOptionsFollowTheThreeMembersWhenSet) {
  settings_.channels = {{"PUSH_PLUS_TOKEN", "pptoken"}, {"PUSH_PLUS_USER", "group1"},
                        {"PUSH_PLUS_TEMPLATE", "txt"},  {"PUSH_PLUS_CHANNEL", "webhook"},
                        {"PUSH_PLUS_WEBHOOK", "hook1"}, {"PUSH_PLUS_CALLBACKURL", "https://cb.example/x"},
                        {"PUSH_PLUS_TO", "friend1"}};
  EXPECT_TRUE(sendThrough("pushplus", "T", "C"));
  EXPECT_EQ(only().body,
            R"({"token": "pptoken", "title": "T", "content": "C", "topic": "group1", "template": "txt", )"
            R"("channel": "webhook", "webhook": "hook1", "callbackUrl": "https://cb.example/x", "to": "friend1"})");
  pushes_.tap().clearRequests();
  settings_.channels = {{"PUSH_PLUS_TOKEN", "pptoken"}, {"PUSH_PLUS_USER", "group1"}};
  EXPECT_TRUE(sendThrough("pushplus", "T", "C"));
  EXPECT_EQ(only().body, R"({"token": "pptoken", "title": "T", "content": "C", "topic": "group1"})");
}

}  // namespace
}  // namespace morvane::push
