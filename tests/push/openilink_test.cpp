#include <gtest/gtest.h>

#include "push/channel.h"
#include "testkit/push_fixture.h"

namespace morvane::push {
namespace {

class OpeniLinkTest : public testkit::PushFixture {
 protected:
  OpeniLinkTest() { settings_.channels = {{"OPENILINK_APP_TOKEN", "oltoken"}}; }
};

// The app's token in a header, the context token only where set; the
// user's own hub wins.
TEST_F(OpeniLinkTest, TheTextGoesThroughTheHubWithTheTokenInAHeader) {
  EXPECT_TRUE(sendThrough("openilink", "T", "C"));
  EXPECT_EQ(only().path, "/bot/v1/message/send");
  EXPECT_EQ(only().header("Authorization"), "Bearer oltoken");
  EXPECT_EQ(only().body, R"({"type": "text", "content": "T\n\nC"})");
  pushes_.tap().clearRequests();
  settings_.channels["OPENILINK_CONTEXT_TOKEN"] = "ctx1";
  settings_.channels["OPENILINK_HUB_URL"] = services_.baseUrl() + "/";
  replaceService("MORVANE_OPENILINK_URL", "https://unused.invalid");
  EXPECT_TRUE(sendThrough("openilink", "T", "C"));
  EXPECT_EQ(only().body, R"({"type": "text", "content": "T\n\nC", "context_token": "ctx1"})");
  EXPECT_EQ(printed().find("oltoken"), std::string::npos);
}

TEST_F(OpeniLinkTest, ARefusalIsSaid) {
  pushes_.openilinkAnswer = R"({"ok":false,"error":"invalid token"})";
  EXPECT_FALSE(sendThrough("openilink", "T", "C"));
  EXPECT_EQ(printed(), "\n\nOpeniLink服务启动\n推送失败！OpeniLink 的 ok 为 false（HTTP 200）\n");
}

}  // namespace
}  // namespace morvane::push
