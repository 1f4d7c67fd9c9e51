#include <gtest/gtest.h>

#include <httplib.h>

#include "push/channel.h"
#include "testkit/push_fixture.h"

namespace morvane::push {
namespace {

class NtfyTest : public testkit::PushFixture {
 protected:
  NtfyTest() { settings_.channels["NTFY_TOPIC"] = "ntfytopic"; }
};

TEST_F(NtfyTest, ItSendsTheTextWithTheTitleAndTokenInHeaders) {
  settings_.channels["NTFY_TOKEN"] = "tk_ntfytoken";
  EXPECT_TRUE(sendThrough("ntfy", "京东", "C\n京"));
  const testkit::RecordedRequest request = only();
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.path, "/ntfy/ntfytopic");
  EXPECT_EQ(request.header("Content-Type"), "text/plain; charset=utf-8");
  EXPECT_EQ(request.header("Title"), "=?UTF-8?B?5Lqs5Lic?=");
  EXPECT_EQ(request.header("Priority"), "3");
  EXPECT_EQ(request.header("Authorization"), "Bearer tk_ntfytoken");
  EXPECT_EQ(request.body, "C\n京");
  EXPECT_EQ(printed(), "\n\nntfy服务启动\n推送成功！\n");
  expectNoSecretPrinted();
}

TEST_F(NtfyTest, TheUsersOwnServerAndPriorityAreTaken) {
  settings_.channels["NTFY_URL"] = services_.baseUrl() + "/ntfy/";  // a final "/" is left out
  settings_.channels["NTFY_PRIORITY"] = "5";
  replaceService("MORVANE_NTFY_URL", "https://unused.invalid");
  EXPECT_TRUE(sendThrough("ntfy", "Report", "C"));
  const testkit::RecordedRequest request = only();
  EXPECT_EQ(request.path, "/ntfy/ntfytopic");
  EXPECT_EQ(request.header("Title"), "Report");
  EXPECT_EQ(request.header("Priority"), "5");
  EXPECT_EQ(request.header("Authorization"), "");
}

TEST_F(NtfyTest, ABadPriorityAndARefusalAreSaid) {
  settings_.channels["NTFY_PRIORITY"] = "9";
  EXPECT_FALSE(sendThrough("ntfy", "T", "C"));
  EXPECT_TRUE(pushes_.tap().requests().empty());
  EXPECT_EQ(printed(), "\n\nntfy服务启动\nNTFY_PRIORITY 应为 1 到 5 的整数\n推送失败！\n");
  out_.str("");
  settings_.channels["NTFY_PRIORITY"] = "";
  pushes_.tap().setFault(testkit::Fault::ServerError,
                         [](const httplib::Request& request) { return request.path.starts_with("/ntfy/"); });
  EXPECT_FALSE(sendThrough("ntfy", "T", "C"));
  EXPECT_EQ(printed(),
            "\n\nntfy服务启动\nntfy：服务暂时不可用（HTTP 503），2 秒后重试一次\n推送失败！ntfy 应答 HTTP 503\n");
}

// A protected server takes the user's login (Basic) where no token is
// set; the token wins where both are. The panel's actions go in ntfy's
// Actions header, encoded where they are not ASCII.
TEST_F(NtfyTest, ALoginOrATokenAndTheActionsAreSent) {
  struct Case {
    std::string token, authorization;
  };
  for (const Case& c : {Case{"", "Basic dXNlcjpwQHNz"}, Case{"tk_ntfytoken", "Bearer tk_ntfytoken"}}) {
    pushes_.tap().clearRequests();
    settings_.channels["NTFY_TOKEN"] = c.token;
    settings_.channels["NTFY_USERNAME"] = "user";
    settings_.channels["NTFY_PASSWORD"] = "p@ss";
    settings_.channels["NTFY_ACTIONS"] = "view, 打开, https://example.com";
    EXPECT_TRUE(sendThrough("ntfy", "T", "C"));
    const testkit::RecordedRequest request = only();
    EXPECT_EQ(request.header("Authorization"), c.authorization);
    EXPECT_EQ(request.header("Actions"), "=?UTF-8?B?dmlldywg5omT5byALCBodHRwczovL2V4YW1wbGUuY29t?=");
  }
  EXPECT_EQ(printed().find("p@ss"), std::string::npos);
}

// A token with a line break (or any control character) would add header
// lines of its own: it is refused by its name, without its value, and
// nothing is sent.
TEST_F(NtfyTest, ATokenWithAControlCharacterIsRefusedByName) {
  settings_.channels["NTFY_TOKEN"] = "tk_k3y\r\nX-Injected: 1";
  EXPECT_FALSE(sendThrough("ntfy", "T", "C"));
  EXPECT_TRUE(pushes_.tap().requests().empty());
  EXPECT_EQ(printed(), "\n\nntfy服务启动\nNTFY_TOKEN 含有换行等控制字符，不能放入请求头\n推送失败！\n");
}

}  // namespace
}  // namespace morvane::push
