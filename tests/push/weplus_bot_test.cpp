#include <gtest/gtest.h>

#include "push/channel.h"
#include "testkit/push_fixture.h"

namespace morvane::push {
namespace {

class WePlusBotTest : public testkit::PushFixture {
 protected:
  WePlusBotTest() { settings_.channels = {{"WE_PLUS_BOT_TOKEN", "wptoken"}, {"WE_PLUS_BOT_RECEIVER", "wxid_a"}}; }
};

// Text up to 800 characters; past them HTML, the report written as such
// (it shows as written, line by line).
TEST_F(WePlusBotTest, TextOrPastEightHundredCharactersHtml) {
  EXPECT_TRUE(sendThrough("weplus_bot", "T", "<b>C</b>"));
  EXPECT_EQ(only().path, "/weplus/send");
  EXPECT_EQ(only().body,
            R"({"token": "wptoken", "title": "T", "content": "<b>C</b>", "template": "txt", "receiver": "wxid_a", )"
            R"("version": "pro"})");
  pushes_.tap().clearRequests();
  settings_.channels["WE_PLUS_BOT_VERSION"] = "personal";
  const std::string longer = std::string(800, 'x') + "\n<b>";
  EXPECT_TRUE(sendThrough("weplus_bot", "T", longer));
  EXPECT_EQ(only().body, R"({"token": "wptoken", "title": "T", "content": ")" + std::string(800, 'x') +
                             R"(<br/>&lt;b&gt;", "template": "html", "receiver": "wxid_a", "version": "personal"})");
}

TEST_F(WePlusBotTest, ARefusalIsSaid) {
  pushes_.weplusAnswer = R"({"code":903,"msg":"token无效"})";
  EXPECT_FALSE(sendThrough("weplus_bot", "T", "C"));
  EXPECT_EQ(printed(), "\n\n微加机器人服务启动\n推送失败！微加机器人 的 code 为 903\n");
}

}  // namespace
}  // namespace morvane::push
