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

TEST_F(BarkTest, AWholeBarkPushAddressNamesTheServerAndAPlainOneIsRefusedByName) {
  settings_.channels["BARK"] = "barkkey";
  settings_.channels["BARK_URL"] = services_.baseUrl();
  replaceService("MORVANE_BARK_URL", "https://127.0.0.1:1");  // would fail if used
  sendThrough("bark", "T", "C");
  EXPECT_EQ(only().path, "/barkkey/T/C");
  EXPECT_EQ(printed(), "\n\nbark服务启动\n推送成功！\n");

  out_.str("");
  pushes_.tap().clearRequests();
  settings_.channels["BARK_URL"] = "http://bark.example";
  sendThrough("bark", "T", "C");
  EXPECT_EQ(printed(), "\n\nbark服务启动\nBARK_PUSH 不是 https:// 地址，为保护令牌已拒绝推送\nBark推送失败！\n");
  EXPECT_TRUE(pushes_.tap().requests().empty());
}

}  // namespace
}  // namespace morvane::push
