#include <gtest/gtest.h>

#include <httplib.h>

#include <chrono>
#include <thread>

#include "push/channel.h"
#include "testkit/push_fixture.h"

namespace morvane::push {
namespace {

class SelfHostedTest : public testkit::PushFixture {};

TEST_F(SelfHostedTest, NtfyGotifyAndPushDeerSendTheirWire) {
  configureEveryChannel();
  struct Case {
    const char* channel;  // in notify_mode
    std::string path, contentType, body, started;
    std::vector<std::pair<std::string, std::string>> headers;  // besides Content-Type
  };
  const Case cases[] = {
      {"ntfy",
       "/ntfy/ntfytopic",
       "text/plain; charset=utf-8",
       "C\n京",
       "ntfy服务启动",
       {{"Title", "=?UTF-8?B?5Lqs5Lic?="}, {"Priority", "3"}, {"Authorization", "Bearer tk_ntfytoken"}}},
      {"gotify",
       "/gotify/message",
       "application/json",
       R"({"title": "\u4eac\u4e1c", "message": "C\n\u4eac", "priority": 0})",
       "Gotify服务启动",
       {{"X-Gotify-Key", "gotifytoken"}}},
      {"pushdeer",
       "/message/push",
       "application/x-www-form-urlencoded",
       "pushkey=PDUdeerkey&text=%E4%BA%AC%E4%B8%9C&desp=C%0A%E4%BA%AC&type=markdown",
       "PushDeer服务启动",
       {}},
  };
  for (const Case& c : cases) {
    out_.str("");
    pushes_.tap().clearRequests();
    EXPECT_TRUE(sendThrough(c.channel, "京东", "C\n京")) << c.path;
    const testkit::RecordedRequest request = only();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, c.path);
    EXPECT_EQ(request.header("Content-Type"), c.contentType);
    for (const auto& [name, value] : c.headers) EXPECT_EQ(request.header(name), value) << name;
    EXPECT_EQ(request.body, c.body);
    EXPECT_EQ(printed(), "\n\n" + c.started + "\n推送成功！\n");
    expectNoSecretPrinted();
  }
}

TEST_F(SelfHostedTest, TheUsersOwnAddressesAndSettingsAreTaken) {
  configureEveryChannel();
  const std::string base = services_.baseUrl();
  settings_.channels["NTFY_URL"] = base + "/ntfy/";  // a final "/" is left out
  settings_.channels["NTFY_PRIORITY"] = "5";
  settings_.channels["NTFY_TOKEN"] = "";
  settings_.channels["GOTIFY_URL"] = base + "/gotify/";
  settings_.channels["GOTIFY_PRIORITY"] = "8";
  settings_.channels["DEER_URL"] = base + "/message/push";  // the whole address, as panels keep it
  replaceService("MORVANE_NTFY_URL", "https://unused.invalid");
  replaceService("MORVANE_PUSHDEER_URL", "https://unused.invalid");
  EXPECT_TRUE(sendThrough("ntfy", "Report", "C"));
  EXPECT_TRUE(sendThrough("gotify", "T", "C"));
  EXPECT_TRUE(sendThrough("pushdeer", "T", "C"));
  const auto requests = pushes_.tap().requests();
  ASSERT_EQ(requests.size(), 3u) << printed();
  EXPECT_EQ(requests[0].header("Title"), "Report");
  EXPECT_EQ(requests[0].header("Priority"), "5");
  EXPECT_EQ(requests[0].header("Authorization"), "");
  EXPECT_NE(requests[1].body.find(R"("priority": 8)"), std::string::npos) << requests[1].body;
  EXPECT_EQ(requests[2].path, "/message/push");
}

TEST_F(SelfHostedTest, BadSettingsAndRefusalsAreSaid) {
  configureEveryChannel();
  settings_.channels["NTFY_PRIORITY"] = "9";
  settings_.channels["GOTIFY_PRIORITY"] = "high";
  EXPECT_FALSE(sendThrough("ntfy", "T", "C"));
  EXPECT_FALSE(sendThrough("gotify", "T", "C"));
  EXPECT_TRUE(pushes_.tap().requests().empty());
  EXPECT_EQ(printed(),
            "\n\nntfy服务启动\nNTFY_PRIORITY 应为 1 到 5 的整数\n推送失败！\n"
            "\n\nGotify服务启动\nGOTIFY_PRIORITY 应为 0 到 10 的整数\n推送失败！\n");
  out_.str("");
  settings_.channels["NTFY_PRIORITY"] = settings_.channels["GOTIFY_PRIORITY"] = "";
  pushes_.tap().setFault(testkit::Fault::ServerError,
                         [](const httplib::Request& request) { return request.path.starts_with("/ntfy/"); });
  pushes_.gotifyAnswer = R"({"error":"Unauthorized","errorCode":401})";
  pushes_.pushdeerAnswer = R"({"code":80501,"error":"key not found"})";
  EXPECT_FALSE(sendThrough("ntfy", "T", "C"));
  EXPECT_FALSE(sendThrough("gotify", "T", "C"));
  EXPECT_FALSE(sendThrough("pushdeer", "T", "C"));
  EXPECT_EQ(printed(),
            "\n\nntfy服务启动\n推送失败！ntfy 应答 HTTP 503\n"
            "\n\nGotify服务启动\nGotify 的应答中没有 id（HTTP 200）\n推送失败！\n"
            "\n\nPushDeer服务启动\n推送失败！PushDeer 的 code 为 80501\n");
  expectNoSecretPrinted();
}

// Gotify is in notify_mode by its address; without its token it says so
// and sends nothing.
TEST_F(SelfHostedTest, GotifyWithoutItsTokenSaysSo) {
  configureEveryChannel();
  settings_.channels.erase("GOTIFY_TOKEN");
  EXPECT_FALSE(sendThrough("gotify", "T", "C"));
  EXPECT_EQ(printed(), "\n\nGotify 的 GOTIFY_TOKEN 未设置!!\n取消推送\n");
  EXPECT_TRUE(pushes_.tap().requests().empty());
}

// A setting that goes into a header and holds a line break (or any control
// character) would add header lines of its own: it is refused by its name,
// without its value, and nothing is sent.
TEST_F(SelfHostedTest, AHeaderSettingWithAControlCharacterIsRefusedByName) {
  struct Case {
    const char* channel;  // in notify_mode
    std::string name, value, started;
  };
  const Case cases[] = {
      {"ntfy", "NTFY_TOKEN", "tk_k3y\r\nX-Injected: 1", "ntfy服务启动"},
      {"gotify", "GOTIFY_TOKEN", "k3y\nX-Injected: 1", "Gotify服务启动"},
      {"webhook", "WEBHOOK_HEADERS", "X-Key: k3y\x0bX-Injected: 1", "Webhook服务启动"},
      {"webhook", "WEBHOOK_CONTENT_TYPE", "application/json\x01k3y", "Webhook服务启动"},
  };
  for (const Case& c : cases) {
    settings_.channels = {};
    configureEveryChannel();
    settings_.channels[c.name] = c.value;
    out_.str("");
    pushes_.tap().clearRequests();
    EXPECT_FALSE(sendThrough(c.channel, "T", "C")) << c.name;
    EXPECT_TRUE(pushes_.tap().requests().empty()) << c.name;
    EXPECT_EQ(printed(), "\n\n" + c.started + "\n" + c.name + " 含有换行等控制字符，不能放入请求头\n推送失败！\n");
  }
}

// A server on the user's own network may be spoken to in clear, and says
// so; any other plain address is refused by the name of its setting.
TEST_F(SelfHostedTest, PlainHttpGoesOnlyToAServerOnTheUsersOwnNetwork) {
  httplib::Server plain;
  std::string heard;
  plain.Post("/message", [&](const httplib::Request& request, httplib::Response& response) {
    heard = request.get_header_value("X-Gotify-Key");
    response.set_content(R"({"id":5})", "application/json");
  });
  const int port = plain.bind_to_any_port("127.0.0.1");
  std::thread serving([&] { plain.listen_after_bind(); });
  while (!plain.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));

  configureEveryChannel();
  settings_.channels["GOTIFY_URL"] = "http://127.0.0.1:" + std::to_string(port);
  EXPECT_TRUE(sendThrough("gotify", "T", "C"));
  EXPECT_EQ(heard, "gotifytoken");
  EXPECT_EQ(printed(), "\n\nGotify服务启动\nGOTIFY_URL 是内网的 http:// 地址，本次推送未加密传输\n推送成功！\n");
  plain.stop();
  serving.join();

  for (const std::string& url :
       {std::string("http://example.com"), "http://localhost:" + std::to_string(port), std::string("ftp://10.0.0.1")}) {
    out_.str("");
    settings_.channels["GOTIFY_URL"] = url;
    EXPECT_FALSE(sendThrough("gotify", "T", "C")) << url;
    EXPECT_EQ(
        printed(),
        "\n\nGotify服务启动\nGOTIFY_URL 不是 https:// 地址（http:// 只可用于内网 IP 地址），已拒绝推送\n推送失败！\n")
        << url;
  }
}

}  // namespace
}  // namespace morvane::push
