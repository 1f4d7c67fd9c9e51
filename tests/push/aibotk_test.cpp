#include <gtest/gtest.h>

#include "push/channel.h"
#include "testkit/push_fixture.h"

namespace morvane::push {
namespace {

class AibotkTest : public testkit::PushFixture {
 protected:
  AibotkTest() { settings_.channels = {{"AIBOTK_KEY", "aibotkkey"}, {"AIBOTK_NAME", "京豆群"}}; }
};

TEST_F(AibotkTest, TheTextGoesToTheGroupOrFriendByName) {
  struct Case {
    std::string type, path, nameMember;
  };
  for (const Case& c :
       {Case{"room", "/openapi/v1/chat/room", "roomName"}, Case{"contact", "/openapi/v1/chat/contact", "name"}}) {
    pushes_.tap().clearRequests();
    settings_.channels["AIBOTK_TYPE"] = c.type;
    EXPECT_TRUE(sendThrough("aibotk", "T", "C"));
    EXPECT_EQ(only().path, c.path);
    EXPECT_EQ(only().body, R"({"apiKey": "aibotkkey", ")" + c.nameMember +
                               R"(": "\u4eac\u8c46\u7fa4", "message": {"type": 1, "content": "T\n\nC"}})");
  }
}

TEST_F(AibotkTest, BadSettingsAndRefusalsAreSaid) {
  settings_.channels["AIBOTK_TYPE"] = "group";
  EXPECT_FALSE(sendThrough("aibotk", "T", "C"));
  EXPECT_TRUE(pushes_.tap().requests().empty());
  settings_.channels["AIBOTK_TYPE"] = "room";
  pushes_.aibotkAnswer = R"({"code":500,"error":"群不存在"})";
  EXPECT_FALSE(sendThrough("aibotk", "T", "C"));
  EXPECT_EQ(printed(),
            "\n\n智能微秘书服务启动\nAIBOTK_TYPE 应为 room（群）或 contact（好友）\n推送失败！\n"
            "\n\n智能微秘书服务启动\n推送失败！智能微秘书 的 code 为 500\n");
}

}  // namespace
}  // namespace morvane::push
