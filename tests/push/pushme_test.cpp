#include <gtest/gtest.h>

#include "push/channel.h"
#include "testkit/push_fixture.h"

namespace morvane::push {
namespace {

class PushMeTest : public testkit::PushFixture {
 protected:
  PushMeTest() { settings_.channels = {{"PUSHME_KEY", "pushmekey"}}; }
};

// A form to the public server or the user's own, which wins; the answer
// is the word "success".
TEST_F(PushMeTest, AFormGoesToThePublicServerOrTheUsersOwn) {
  EXPECT_TRUE(sendThrough("pushme", "T", "C 京"));
  EXPECT_EQ(only().path, "/pushme/");
  EXPECT_EQ(only().body, "push_key=pushmekey&title=T&content=C+%E4%BA%AC&type=text");
  pushes_.tap().clearRequests();
  settings_.channels["PUSHME_URL"] = services_.baseUrl() + "/pushme/";
  replaceService("MORVANE_PUSHME_URL", "https://unused.invalid");
  EXPECT_TRUE(sendThrough("pushme", "T", "C"));
  EXPECT_EQ(only().path, "/pushme/");
  EXPECT_EQ(printed(), "\n\nPushMe服务启动\n推送成功！\n\n\nPushMe服务启动\n推送成功！\n");
}

TEST_F(PushMeTest, AnyOtherAnswerIsARefusal) {
  pushes_.pushmeAnswer = "push_key error";
  EXPECT_FALSE(sendThrough("pushme", "T", "C"));
  EXPECT_EQ(printed(), "\n\nPushMe服务启动\n推送失败！PushMe 应答 HTTP 200：push_key error\n");
}

}  // namespace
}  // namespace morvane::push
