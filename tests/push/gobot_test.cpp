/*
 * Sends through the "gobot" channel to a recording server and checks both the request it received
 * and the lines printed for the user. The fixture supplies a URL and a token but no GOBOT_QQ, so
 * each test sets the target before it sends. Output and recorded requests pile up across sends, so
 * a test clears them wherever it wants to judge one send alone.
 */
#include <gtest/gtest.h>

#include "push/channel.h"
#include "testkit/push_fixture.h"

namespace morvane::push {
namespace {

class GoBotTest : public testkit::PushFixture {
 protected:
  // Assigning the whole map drops every other channel setting, so a test starts with these two
  // alone.
  GoBotTest() { settings_.channels = {{"GOBOT_URL", pushes_.gobotUrl()}, {"GOBOT_TOKEN", madeUp("GOBOT_TOKEN")}}; }
};

// To a user or a group, the token in a header (never in the address), the
// text never read as QQ's codes; a URL that names no action gets send_msg.
TEST_F(GoBotTest, TheTextGoesToTheUserOrGroupWithTheTokenInAHeader) {
  struct Case {
    std::string url, qq, path, body;
  };
  const std::string base = services_.baseUrl() + "/onebot";
  // The key before "=" picks the message type and the value goes out as a bare JSON number:
  // "group_id=20002" becomes "group" and 20002. The base ending in "/" gets send_msg without a
  // doubled slash.
  const Case cases[] = {
      {base + "/send_private_msg", "user_id=10001", "/onebot/send_private_msg",
       R"({"message_type": "private", "user_id": 10001, "message": "T\n\n[CQ:at,qq=all] C", "auto_escape": true})"},
      {base + "/", "group_id=20002", "/onebot/send_msg",
       R"({"message_type": "group", "group_id": 20002, "message": "T\n\n[CQ:at,qq=all] C", "auto_escape": true})"},
  };
  for (const Case& c : cases) {
    out_.str("");
    pushes_.tap().clearRequests();
    settings_.channels["GOBOT_URL"] = c.url;
    settings_.channels["GOBOT_QQ"] = c.qq;
    EXPECT_TRUE(sendThrough("gobot", "T", "[CQ:at,qq=all] C")) << printed();
    const testkit::RecordedRequest request = only();
    EXPECT_EQ(request.path, c.path);
    EXPECT_EQ(request.rawQuery, "");
    EXPECT_EQ(request.header("Authorization"), "Bearer " + madeUp("GOBOT_TOKEN"));
    EXPECT_EQ(request.body, c.body);
    EXPECT_EQ(printed(), "\n\ngo-cqhttp服务启动\n推送成功！\n");
    expectNoSecretPrinted();
  }
}

TEST_F(GoBotTest, BadSettingsAndRefusalsAreSaid) {
  // A number without its user_id= or group_id= key is refused before any request is made.
  settings_.channels["GOBOT_QQ"] = "10001";
  EXPECT_FALSE(sendThrough("gobot", "T", "C"));
  EXPECT_TRUE(pushes_.tap().requests().empty());
  settings_.channels["GOBOT_QQ"] = "user_id=10001";
  pushes_.gobotAnswer = R"({"status":"failed","retcode":100,"message":"no such friend"})";
  EXPECT_FALSE(sendThrough("gobot", "T", "C"));
  // out_ was not cleared between the two sends, so both outputs are compared here, in order.
  EXPECT_EQ(printed(),
            "\n\ngo-cqhttp服务启动\nGOBOT_QQ 应为 user_id=QQ号 或 group_id=群号\n推送失败！\n"
            "\n\ngo-cqhttp服务启动\n推送失败！go-cqhttp 的 retcode 为 100\n");
  settings_.channels.erase("GOBOT_QQ");
  out_.str("");
  EXPECT_FALSE(sendThrough("gobot", "T", "C"));
  EXPECT_EQ(printed(), "\n\ngo-cqhttp 的 GOBOT_QQ 未设置!!\n取消推送\n");
}

}  // namespace
}  // namespace morvane::push
