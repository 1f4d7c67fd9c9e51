/*
 * Sends through the "gotify" channel and checks the request, the printed outcome and the settings
 * that must stop a send. Most tests talk to the fixture's recording server; the last one runs a
 * plain HTTP server of its own on loopback. Where a setting is refused before sending, the tests
 * also check that no request was recorded, or that the output holds just the refusal.
 */
#include <gtest/gtest.h>

#include <httplib.h>

#include <chrono>
#include <thread>

#include "push/channel.h"
#include "testkit/push_fixture.h"

namespace morvane::push {
namespace {

class GotifyTest : public testkit::PushFixture {
 protected:
  GotifyTest() {
    settings_.channels["GOTIFY_URL"] = pushes_.gotifyUrl();
    settings_.channels["GOTIFY_TOKEN"] = "gotifytoken";
  }
};

TEST_F(GotifyTest, ItSendsJsonWithItsKeyInAHeader) {
  EXPECT_TRUE(sendThrough("gotify", "京东", "C\n京"));
  const testkit::RecordedRequest request = only();
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.path, "/gotify/message");
  EXPECT_EQ(request.header("Content-Type"), "application/json");
  EXPECT_EQ(request.header("X-Gotify-Key"), "gotifytoken");
  EXPECT_EQ(request.body, R"({"title": "\u4eac\u4e1c", "message": "C\n\u4eac", "priority": 0})");
  EXPECT_EQ(printed(), "\n\nGotify服务启动\n推送成功！\n");
  expectNoSecretPrinted();
}

TEST_F(GotifyTest, TheUsersPriorityIsTakenAndAFinalSlashLeftOut) {
  // Were the final slash kept, the path would be /gotify//message.
  settings_.channels["GOTIFY_URL"] = services_.baseUrl() + "/gotify/";
  settings_.channels["GOTIFY_PRIORITY"] = "8";
  EXPECT_TRUE(sendThrough("gotify", "T", "C"));
  const testkit::RecordedRequest request = only();
  EXPECT_EQ(request.path, "/gotify/message");
  EXPECT_NE(request.body.find(R"("priority": 8)"), std::string::npos) << request.body;
}

TEST_F(GotifyTest, ABadPriorityAndARefusalAreSaid) {
  settings_.channels["GOTIFY_PRIORITY"] = "high";
  EXPECT_FALSE(sendThrough("gotify", "T", "C"));
  EXPECT_TRUE(pushes_.tap().requests().empty());
  EXPECT_EQ(printed(), "\n\nGotify服务启动\nGOTIFY_PRIORITY 应为 0 到 10 的整数\n推送失败！\n");
  out_.str("");
  // An empty priority counts as unset, so this send gets as far as the server. Its answer comes
  // with HTTP 200, yet without an id it is a refusal.
  settings_.channels["GOTIFY_PRIORITY"] = "";
  pushes_.gotifyAnswer = R"({"error":"Unauthorized","errorCode":401})";
  EXPECT_FALSE(sendThrough("gotify", "T", "C"));
  EXPECT_EQ(printed(), "\n\nGotify服务启动\nGotify 的应答中没有 id（HTTP 200）\n推送失败！\n");
  expectNoSecretPrinted();
}

// Gotify is in notify_mode by its address; without its token it says so
// and sends nothing.
TEST_F(GotifyTest, WithoutItsTokenItSaysSo) {
  settings_.channels.erase("GOTIFY_TOKEN");
  EXPECT_FALSE(sendThrough("gotify", "T", "C"));
  EXPECT_EQ(printed(), "\n\nGotify 的 GOTIFY_TOKEN 未设置!!\n取消推送\n");
  EXPECT_TRUE(pushes_.tap().requests().empty());
}

// A token with a line break (or any control character) would add header
// lines of its own: it is refused by its name, without its value.
TEST_F(GotifyTest, ATokenWithAControlCharacterIsRefusedByName) {
  settings_.channels["GOTIFY_TOKEN"] = "k3y\nX-Injected: 1";
  EXPECT_FALSE(sendThrough("gotify", "T", "C"));
  EXPECT_TRUE(pushes_.tap().requests().empty());
  EXPECT_EQ(printed(), "\n\nGotify服务启动\nGOTIFY_TOKEN 含有换行等控制字符，不能放入请求头\n推送失败！\n");
}

// A server on the user's own network may be spoken to in clear, and says
// so; any other plain address is refused by the name of its setting.
TEST_F(GotifyTest, PlainHttpGoesOnlyToAServerOnTheUsersOwnNetwork) {
  httplib::Server plain;
  // Written on the server's thread before the answer goes out, and read only after sendThrough has
  // returned.
  std::string heard;
  plain.Post("/message", [&](const httplib::Request& request, httplib::Response& response) {
    heard = request.get_header_value("X-Gotify-Key");
    response.set_content(R"({"id":5})", "application/json");
  });
  // Binding comes before the thread starts, so the port is known here and the system picks a free
  // one.
  const int port = plain.bind_to_any_port("127.0.0.1");
  // The loop after this waits until the server runs, since stop() below must find it running for
  // listen_after_bind to return and join() to finish.
  std::thread serving([&] { plain.listen_after_bind(); });
  while (!plain.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(5));

  settings_.channels["GOTIFY_URL"] = "http://127.0.0.1:" + std::to_string(port);
  EXPECT_TRUE(sendThrough("gotify", "T", "C"));
  EXPECT_EQ(heard, "gotifytoken");
  EXPECT_EQ(printed(), "\n\nGotify服务启动\nGOTIFY_URL 是内网的 http:// 地址，本次推送未加密传输\n推送成功！\n");
  plain.stop();
  // A thread still joinable when it is destroyed ends the program, so it is joined before the
  // scope closes.
  serving.join();

  // The first is a public name, and the last has a private address but the wrong scheme. localhost
  // is refused although it leads to loopback, because plain HTTP needs an IP address, not a name.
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
