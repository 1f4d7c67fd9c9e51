#include <gtest/gtest.h>

#include "push/channel.h"
#include "testkit/push_fixture.h"

namespace morvane::push {
namespace {

class QmsgTest : public testkit::PushFixture {
 protected:
  QmsgTest() { settings_.channels = {{"QMSG_KEY", "qmsgkey"}}; }
};

TEST_F(QmsgTest, TheTextGoesToThePersonOrGroupAddressOfTheKey) {
  for (const std::string type : {"", "group"}) {
    out_.str("");
    pushes_.tap().clearRequests();
    settings_.channels["QMSG_TYPE"] = type;
    EXPECT_TRUE(sendThrough("qmsg", "T", "C 京"));
    const testkit::RecordedRequest request = only();
    EXPECT_EQ(request.path, "/qmsg/" + (type.empty() ? std::string("send") : type) + "/qmsgkey");
    EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(request.body, "msg=T%0A%0AC+%E4%BA%AC");
    EXPECT_EQ(printed(), "\n\nQmsg酱服务启动\n推送成功！\n");
  }
}

TEST_F(QmsgTest, BadSettingsAndRefusalsAreSaid) {
  settings_.channels["QMSG_TYPE"] = "private";
  EXPECT_FALSE(sendThrough("qmsg", "T", "C"));
  EXPECT_TRUE(pushes_.tap().requests().empty());
  settings_.channels["QMSG_TYPE"] = "";
  pushes_.qmsgAnswer = R"({"success":false,"reason":"KEY不存在","code":500})";
  EXPECT_FALSE(sendThrough("qmsg", "T", "C"));
  EXPECT_EQ(printed(),
            "\n\nQmsg酱服务启动\nQMSG_TYPE 应为 send（私聊）或 group（群）\n推送失败！\n"
            "\n\nQmsg酱服务启动\n推送失败！Qmsg酱 的 code 为 500\n");
  EXPECT_EQ(printed().find("qmsgkey"), std::string::npos);
}

}  // namespace
}  // namespace morvane::push
