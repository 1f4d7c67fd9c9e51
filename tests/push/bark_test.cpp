#include "push/channel.h"

#include <gtest/gtest.h>

#include "testkit/push_fixture.h"

namespace morvane::push {
namespace {

class BarkTest : public testkit::PushFixture {};

TEST_F(BarkTest, BarkKeepsTheContentOneSegmentAndLeavesTheTitleToTheClient) {
  settings_.channels["BARK"] = "barkkey";
  sendThrough("bark", "【Morvane】Cookie 已失效！", "账号1 a/b");
  EXPECT_EQ(only().path,
            "/barkkey/%E3%80%90Morvane%E3%80%91Cookie%20%E5%B7%B2%E5%A4%B1%E6%95%88%EF%BC%81/"
            "%E8%B4%A6%E5%8F%B71+a%2Fb");
  EXPECT_EQ(printed(), "\n\nbark服务启动\n推送成功！\n");
  out_.str("");
  pushes_.tap().setResetConnections(true);
  sendThrough("bark", "T", "C");
  EXPECT_EQ(printed().rfind("\n\nbark服务启动\n请求失败", 0), 0u) << printed();
  EXPECT_NE(printed().find("\nBark推送失败！\n"), std::string::npos);
  expectNoSecretPrinted();
}

// BARK (or BARK_PUSH) may be a whole address, as panels keep it: its server
// and key apart, the scheme in any letter case, a final "/" left out; an
// address never travels to the default server as a key. A plain one is
// refused by name.
TEST_F(BarkTest, AWholeBarkPushAddressNamesTheServerAndAPlainOneIsRefusedByName) {
  replaceService("MORVANE_BARK_URL", "https://127.0.0.1:1");  // would fail if used
  const std::string base = services_.baseUrl();
  const std::string hostPort = base.substr(std::string("https://").size());
  for (const std::string& bark :
       {base + "/k3y", base + "/k3y/", "HTTPS://" + hostPort + "/k3y", "hTTps://" + hostPort + "/k3y"}) {
    out_.str("");
    pushes_.tap().clearRequests();
    settings_.channels["BARK"] = bark;
    sendThrough("bark", "T", "C");
    EXPECT_EQ(only().path, "/k3y/T/C") << bark;
    EXPECT_EQ(printed(), "\n\nbark服务启动\n推送成功！\n") << bark;
  }
  for (const std::string bark : {"http://bark.example/k3y", "Http://192.168.1.2:8080/k1/"}) {
    out_.str("");
    pushes_.tap().clearRequests();
    settings_.channels["BARK"] = bark;
    sendThrough("bark", "T", "C");
    EXPECT_EQ(printed(), "\n\nbark服务启动\nBARK_PUSH 不是 https:// 地址，为保护令牌已拒绝推送\nBark推送失败！\n")
        << bark;
    EXPECT_TRUE(pushes_.tap().requests().empty());
  }
}

// The panel's options go as the query Bark documents; BARK_URL is the
// address a tap opens, never the server.
TEST_F(BarkTest, ThePanelsOptionsGoAsTheAddresssQuery) {
  settings_.channels = {{"BARK", "barkkey"},
                        {"BARK_GROUP", "京豆"},
                        {"BARK_SOUND", "bell"},
                        {"BARK_ICON", "https://i.example/a.png"},
                        {"BARK_LEVEL", "timeSensitive"},
                        {"BARK_URL", "https://example.com/x?y=1"},
                        {"BARK_ARCHIVE", "1"}};
  EXPECT_TRUE(sendThrough("bark", "T", "C"));
  const testkit::RecordedRequest request = only();
  EXPECT_EQ(request.path, "/barkkey/T/C");
  EXPECT_EQ(request.rawQuery,
            "group=%E4%BA%AC%E8%B1%86&sound=bell&icon=https%3A%2F%2Fi.example%2Fa.png&level=timeSensitive&"
            "url=https%3A%2F%2Fexample.com%2Fx%3Fy%3D1&isArchive=1");
  out_.str("");
  settings_.channels["BARK_LEVEL"] = "loud";
  EXPECT_FALSE(sendThrough("bark", "T", "C"));
  EXPECT_EQ(printed(),
            "\n\nbark服务启动\nBARK_LEVEL 应为 active、timeSensitive、passive 或 critical\nBark推送失败！\n");
}

}  // namespace
}  // namespace morvane::push
