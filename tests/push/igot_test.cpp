#include <gtest/gtest.h>

#include "push/channel.h"
#include "testkit/push_fixture.h"

namespace morvane::push {
namespace {

class IGotTest : public testkit::PushFixture {
 protected:
  IGotTest() { settings_.channels = {{"IGOT_PUSH_KEY", "igotkey"}}; }
};

TEST_F(IGotTest, AFormGoesToTheKeysAddress) {
  EXPECT_TRUE(sendThrough("igot", "T", "C 京"));
  EXPECT_EQ(only().path, "/igot/igotkey");
  EXPECT_EQ(only().body, "title=T&content=C+%E4%BA%AC");
  EXPECT_EQ(printed(), "\n\niGot服务启动\n推送成功！\n");
}

TEST_F(IGotTest, ARefusalIsSaid) {
  pushes_.igotAnswer = R"({"ret":201,"errMsg":"key error"})";
  EXPECT_FALSE(sendThrough("igot", "T", "C"));
  EXPECT_EQ(printed(), "\n\niGot服务启动\n推送失败！iGot 的 ret 为 201\n");
  EXPECT_EQ(printed().find("igotkey"), std::string::npos);
}

}  // namespace
}  // namespace morvane::push
