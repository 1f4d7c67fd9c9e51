// morvane-sandbox as a user starts it: a bad scenario is one line and code
// 2; a good one serves until SIGINT, SIGTERM or SIGHUP, then leaves nothing behind.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "net/curl_http_client.h"
#include "push/channel_table.h"
#include "settings/channel_settings.h"
#include "settings/config_file.h"
#include "settings/ini_reader.h"
#include "testkit/process.h"
#include "testkit/temp_dir.h"
#include "testkit/test_world.h"
#include "testkit/trust.h"

namespace morvane {
namespace {

using namespace std::chrono_literals;

// NAME='value' lines of an environment file.
std::map<std::string, std::string> readEnvironment(const std::filesystem::path& file) {
  std::map<std::string, std::string> env;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    const auto equals = line.find('=');
    // Lines without the export prefix or an equals sign are skipped, so comments and blank lines
    // do no harm.
    if (!line.starts_with("export ") || equals == std::string::npos) continue;
    // The name starts after the 7 characters of "export ", and the value loses its two quotes. For
    // export A='bc', 13 characters with the equals sign at 8, the name is substr(7, 1), "A", and
    // the value is substr(10, 2), "bc".
    env[line.substr(7, equals - 7)] = line.substr(equals + 2, line.size() - equals - 3);
  }
  return env;
}

TEST(SandboxProgramTest, ABadScenarioIsOneLineNamingFileAndPlaceAndCodeTwo) {
  testkit::TempDir dir;
  // The account is valid, so the missing venderId of the first shop is the fault that gets
  // reported.
  dir.write("world.json", R"({"accounts": [{"pin": "a", "nickname": "甲"}], "shops": [{"shopId": "1"}]})");
  testkit::Process sandbox(MORVANE_SANDBOX_BINARY, dir.path().string(), {}, {"world.json"});
  EXPECT_EQ(sandbox.waitForExit(10s), 2);
  // The whole output is compared, so a second line or a usage text would fail the test. The file
  // appears as it was typed, relative to the working folder.
  EXPECT_EQ(sandbox.output(),
            "morvane-sandbox: world.json: shops[0]: needs a \"venderId\" (null: the shop page shows none)\n");

  testkit::Process missing(MORVANE_SANDBOX_BINARY, dir.path().string(), {}, {"nowhere.json"});
  EXPECT_EQ(missing.waitForExit(10s), 2);
  EXPECT_EQ(missing.output(), "morvane-sandbox: nowhere.json: cannot be read\n");

  // A folder does exist, so it gets its own message rather than "cannot be read".
  std::filesystem::create_directory(dir.path() / "folder.json");
  testkit::Process folder(MORVANE_SANDBOX_BINARY, dir.path().string(), {}, {"folder.json"});
  EXPECT_EQ(folder.waitForExit(10s), 2);
  EXPECT_EQ(folder.output(), "morvane-sandbox: folder.json: is not a regular file\n");

  testkit::Process unknown(MORVANE_SANDBOX_BINARY, dir.path().string(), {}, {"--port", "8443"});
  EXPECT_EQ(unknown.waitForExit(10s), 2);
  // The first 51 characters reach exactly through "usage:"; the wording of the usage text after
  // that is left free.
  EXPECT_EQ(unknown.output().substr(0, 51), "morvane-sandbox: unexpected argument: --port\nusage:");
}

TEST(SandboxProgramTest, ServesTheDemoWorldUntilASignalAndLeavesNothingBehind) {
  // SIGHUP: the terminal that started it was closed.
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    // Each signal gets a new folder and a new process, so files left by one round cannot satisfy
    // or spoil the next.
    testkit::TempDir dir;
    testkit::Process sandbox(MORVANE_SANDBOX_BINARY, dir.path().string(), {},
                             {"--env-file", "env", "--shop-ids", "shopid.txt"});
    // This line is the sign that the environment file can be read and a signal can be sent. Going
    // on without it would make the later failures misleading, hence the ASSERT.
    ASSERT_TRUE(sandbox.waitForOutput("# serving until SIGINT, SIGTERM or SIGHUP\n", 20s)) << sandbox.output();
    const auto env = readEnvironment(dir.path() / "env");
    for (const char* name :
         {"SSL_CERT_FILE", "MORVANE_SHOP_HOST", "MORVANE_MEMBER_HOST", "MORVANE_API_HOST", "MORVANE_USERINFO_HOST",
          "MORVANE_HOME_HOST", "MORVANE_NOTICE_URL", "MORVANE_SHOPLIST_URL", "MORVANE_TELEGRAM_URL",
          "MORVANE_PUSHPLUS_URL", "MORVANE_BARK_URL", "MORVANE_WECOM_URL", "MORVANE_SANDBOX_COOKIES"}) {
      // A missing name counts as empty. The contains() test comes first because at() would throw
      // and hide the names still to be checked.
      EXPECT_FALSE(env.contains(name) ? env.at(name).empty() : true) << name;
    }
    // Two lines of seven digits and a newline make 16 characters.
    EXPECT_EQ(dir.read("shopid.txt").substr(0, 16), "1000001\n1000002\n");

    // The published list answers through the printed trust store.
    net::TransportOptions options;
    // The client is given the sandbox's own certificate file, so the request below succeeds only
    // if that file matches the certificate being served.
    options.caFile = env.at("SSL_CERT_FILE");
    net::CurlHttpClient http(options);
    net::HttpRequest request;
    request.url = env.at("MORVANE_SHOPLIST_URL");
    const net::HttpResult list = http.send(request);
    ASSERT_TRUE(list.response) << list.error;
    EXPECT_EQ(list.response->body.substr(0, 8), "1000001\n");

    ::kill(sandbox.pid(), signal);
    // Code 0 shows that the program handled the signal and left in order; a process killed by it
    // would not exit with 0.
    EXPECT_EQ(sandbox.waitForExit(10s), 0) << sandbox.output();
    EXPECT_FALSE(dir.exists("env"));
    // The folder that holds the certificate file has to be gone too, not just the file.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(env.at("SSL_CERT_FILE")).parent_path()));
    // The closing message must name the signal that was really sent.
    const char* name = signal == SIGINT ? "SIGINT" : signal == SIGHUP ? "SIGHUP" : "SIGTERM";
    EXPECT_NE(sandbox.output().find(std::string("stopped (") + name + ")"), std::string::npos);
  }
}

// The demo and the static proof run with the settings file the sandbox
// writes: it reads whole and without a note, it sets every channel, and
// only its owner may read it (it holds the accounts' cookies).
TEST(SandboxProgramTest, WritesAWholeSettingsFileThatSetsEveryChannel) {
  testkit::TempDir dir;
  testkit::Process sandbox(MORVANE_SANDBOX_BINARY, dir.path().string(), {},
                           {"--env-file", "env", "--config", "config.ini"});
  ASSERT_TRUE(sandbox.waitForOutput("# serving until SIGINT, SIGTERM or SIGHUP\n", 20s)) << sandbox.output();
  settings::Settings read;
  std::vector<std::string> notes;
  const auto failure = settings::readConfigFile(dir.pwd() + "config.ini", read, &notes);
  ::kill(sandbox.pid(), SIGTERM);
  EXPECT_EQ(sandbox.waitForExit(10s), 0) << sandbox.output();
  EXPECT_EQ(failure, std::nullopt) << *failure;
  EXPECT_TRUE(notes.empty()) << notes.front();
  EXPECT_NE(read.JD_COOKIE.value_or("").find("pt_pin="), std::string::npos);
  EXPECT_EQ(settings::notifyMode(read).size(), push::channels().size());
  EXPECT_EQ(std::filesystem::status(dir.path() / "config.ini").permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(SandboxPushDisplayTest, EachChannelShowsTitleAndTextButNoToken) {
  testkit::TestPushServices services;
  std::vector<sandbox::SeenPush> seen;
  // The listener may be called from a server thread, so it locks before it appends. The reads at
  // the end take no lock: by then each request has been answered, and its push must have been
  // recorded before that.
  std::mutex mutex;
  services.setListener([&](const sandbox::SeenPush& push) {
    std::lock_guard lock(mutex);
    seen.push_back(push);
  });
  net::CurlHttpClient http(testkit::trustTestAuthority());
  const std::string base = services.server().baseUrl();
  // The lambda returns nothing because a gtest ASSERT needs a void function. A failed ASSERT
  // leaves just the lambda, and the test runs on to the count of seen pushes.
  const auto post = [&](const std::string& path, const std::string& body, net::Headers headers = {}) {
    net::HttpRequest request;
    request.method = net::Method::Post;
    request.url = base + path;
    request.headers = std::move(headers);
    request.body = body;
    ASSERT_TRUE(http.send(request).response);
  };
  // Here title and text travel in one string, and the first blank line parts them. The token is in
  // the path.
  post("/botSECRET-TG/sendMessage", R"({"chat_id": "1", "text": "标题\n\nline 1\nline 2"})",
       {{"Content-Type", "application/json"}});
  post("/send", R"({"token": "SECRET-PP", "title": "标题", "content": "line 1\nline 2"})");
  // This channel is posted twice, since it has two message forms: the plain text is split at the
  // blank line, while the article below carries title and digest apart.
  post("/cgi-bin/message/send?access_token=tok",
       R"({"touser": "@all", "msgtype": "text", "agentid": "1", "text": {"content": "标题\n\nline 1\nline 2"}})");
  post("/cgi-bin/message/send?access_token=tok",
       R"({"msgtype": "mpnews", "mpnews": {"articles": [{"title": "标题", "digest": "line 1\nline 2"}]}})");
  net::HttpRequest bark;
  bark.url = base + "/SECRET-BARK/%E6%A0%87%E9%A2%98/line+1%0Aline+2";
  ASSERT_TRUE(http.send(bark).response);

  // Five pushes are required before the loop, which uses the same index for the five channel
  // names.
  ASSERT_EQ(seen.size(), 5U);
  // The names stand in the order of the posts above.
  const char* channels[] = {"Telegram", "PushPlus", "企业微信", "企业微信", "Bark"};
  for (std::size_t i = 0; i < seen.size(); ++i) {
    // These are exact comparisons, so a token that slipped into the channel, title or text would
    // fail them.
    EXPECT_EQ(seen[i].channel, channels[i]);
    EXPECT_EQ(seen[i].title, "标题") << i;
    EXPECT_EQ(seen[i].text, "line 1\nline 2") << i;
  }
}

}  // namespace
}  // namespace morvane
