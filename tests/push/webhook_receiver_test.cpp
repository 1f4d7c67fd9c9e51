// The webhook channel against a real receiver: Debian's `webhook` (adnanh's,
// 2.8), started on loopback with hooks that write down what they were given,
// the way a user's own hook reads the report. Each body form the channel
// sends must reach the hook's command, not only draw a 200.
#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "push/channel.h"
#include "testkit/process.h"
#include "testkit/push_fixture.h"
#include "testkit/temp_dir.h"

namespace morvane::push {
namespace {

constexpr const char* kReceiver = "/usr/bin/webhook";

int freePort() {
  const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t size = sizeof address;
  ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size);
  ::close(socket);
  return ntohs(address.sin_port);
}

std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

class WebhookReceiverTest : public testkit::PushFixture {
 protected:
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists(kReceiver)) << kReceiver << " is missing: bash scripts/install-deps";
    // "fields" hands the payload's title and content to its command (a
    // JSON object or form fields, as the receiver parses them); "raw" the
    // body as it came. Each command writes what it got into a file.
    const std::string record = R"(printf '%s' \"$1\" > \"$0\")";
    hooks_.write("hooks.json", R"([
  {"id": "fields", "execute-command": "/bin/sh", "command-working-directory": ")" +
                                   hooks_.path().string() + R"(",
   "include-command-output-in-response": true,
   "pass-arguments-to-command": [{"source": "string", "name": "-c"},
     {"source": "string", "name": "printf '%s' \"$1\" > title; printf '%s' \"$2\" > content"},
     {"source": "string", "name": "sh"},
     {"source": "payload", "name": "title"}, {"source": "payload", "name": "content"}]},
  {"id": "raw", "execute-command": "/bin/sh", "command-working-directory": ")" +
                                   hooks_.path().string() + R"(",
   "include-command-output-in-response": true,
   "pass-arguments-to-command": [{"source": "string", "name": "-c"},
     {"source": "string", "name": ")" +
                                   record + R"("},
     {"source": "string", "name": "raw"}, {"source": "raw-request-body"}]}
])");
    port_ = freePort();
    receiver_ = std::make_unique<testkit::Process>(
        kReceiver, hooks_.path().string(), std::map<std::string, std::string>{{"PATH", "/usr/bin:/bin"}},
        std::vector<std::string>{"-hooks", (hooks_.path() / "hooks.json").string(), "-ip", "127.0.0.1", "-port",
                                 std::to_string(port_), "-verbose"});
    ASSERT_TRUE(receiver_->waitForOutput("serving hooks on", std::chrono::seconds(10))) << receiver_->output();
  }

  void TearDown() override {
    if (receiver_) receiver_->kill();
  }

  std::string hook(const std::string& id) const { return "http://127.0.0.1:" + std::to_string(port_) + "/hooks/" + id; }
  std::string got(const std::string& name) const { return fileText(hooks_.path() / name); }

  testkit::TempDir hooks_;
  int port_ = 0;
  std::unique_ptr<testkit::Process> receiver_;
};

TEST_F(WebhookReceiverTest, EveryBodyFormReachesTheHooksCommand) {
  struct Case {
    std::string hookId, contentType, body;
    std::string title, content;  // what the hook's command was given
  };
  const std::string form = "application/x-www-form-urlencoded";
  const Case cases[] = {
      // Morvane's default body, and a JSON body of the user's own.
      {"fields", "", "", "京东 \"T\"", "第一行\n第二行 & more"},
      {"fields", "application/json", R"({"title": "$title", "content": "$content", "n": 1})", "京东 \"T\"",
       "第一行\n第二行 & more"},
      // The panel's "key: value" lines, as JSON and as form fields.
      {"fields", "application/json", "title: $title\ncontent: $content", "京东 \"T\"", "第一行\n第二行 & more"},
      {"fields", form, "title: $title\ncontent: $content", "京东 \"T\"", "第一行\n第二行 & more"},
      {"fields", form, "title=$title&content=$content", "京东 \"T\"", "第一行\n第二行 & more"},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(hooks_.path() / "title");
    std::filesystem::remove(hooks_.path() / "content");
    out_.str("");
    settings_.channels = {
        {"WEBHOOK_URL", hook(c.hookId)}, {"WEBHOOK_CONTENT_TYPE", c.contentType}, {"WEBHOOK_BODY", c.body}};
    EXPECT_TRUE(sendThrough("webhook", "京东 \"T\"", "第一行\n第二行 & more")) << printed();
    EXPECT_EQ(got("title"), c.title) << c.body << "\n" << receiver_->output();
    EXPECT_EQ(got("content"), c.content) << c.body;
  }
}

TEST_F(WebhookReceiverTest, APlainBodyArrivesAsItStands) {
  for (const std::string type : {"text/plain; charset=utf-8", "application/json"}) {
    std::filesystem::remove(hooks_.path() / "raw");
    out_.str("");
    // Labelled JSON, a body that is none goes as the text it is.
    settings_.channels = {
        {"WEBHOOK_URL", hook("raw")}, {"WEBHOOK_CONTENT_TYPE", type}, {"WEBHOOK_BODY", "【$title】\n$content"}};
    EXPECT_TRUE(sendThrough("webhook", "京东", "第一行\n第二行")) << printed();
    EXPECT_EQ(got("raw"), "【京东】\n第一行\n第二行") << type << "\n" << receiver_->output();
  }
}

}  // namespace
}  // namespace morvane::push
