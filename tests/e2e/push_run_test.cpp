// The real program with the four channels of [main] set up: the notice is
// shown, the expired account and the final report reach all four in order,
// Telegram through a real HTTP proxy, each with the notice's footer.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "testkit/process.h"
#include "testkit/temp_dir.h"
#include "testkit/test_world.h"
#include "testkit/tiny_proxy.h"

namespace morvane {
namespace {

using namespace std::chrono_literals;

TEST(PushRunTest, ExpiredAccountsAndTheReportReachTheFourChannelsOfMain) {
  if (!testkit::TinyProxy::installed()) GTEST_SKIP() << "tinyproxy is not installed";
  testkit::TempDir app;
  testkit::TestPlatform platform;
  testkit::TestPushServices pushes;
  testkit::TinyProxy proxy(app);
  ASSERT_TRUE(proxy.listening());
  const sandbox::PlatformAccount good{"jd_good", "好"};
  const sandbox::PlatformAccount expired{"jd_old", std::nullopt};
  platform.addAccount(good);
  platform.addAccount(expired);
  platform.setNotice(sandbox::noticeWith({{"version", "v9.9.9"}, {"footer", "—— 通知尾注"}}));
  std::filesystem::create_symlink(MORVANE_BINARY, app.path() / "morvane");
  app.write("shopid.txt", "1\n");

  std::map<std::string, std::string> env = platform.environment();
  env.merge(pushes.environment());
  env.merge(std::map<std::string, std::string>{{"PATH", "/usr/bin:/bin"},
                                               {"JD_COOKIE", good.cookie() + "&" + expired.cookie()},
                                               {"openCardBean", "10"},
                                               {"sleepNum", "0"},
                                               {"PUSH_PLUS_TOKEN", "pptoken"},
                                               {"TG_BOT_TOKEN", "123:tgtoken"},
                                               {"TG_USER_ID", "42"},
                                               {"TG_PROXY_IP", "127.0.0.1"},
                                               {"TG_PROXY_PORT", std::to_string(proxy.port())},
                                               {"QYWX_AM", "corp,corpsecret,@all,1000002"},
                                               {"BARK", "barkkey"}});
  testkit::Process program((app.path() / "morvane").string(), app.path().parent_path().string(), env);
  ASSERT_TRUE(program.waitForOutput("进程睡眠10分钟后自动退出", 60s)) << program.output();
  const std::string output = program.output();
  program.interrupt();
  EXPECT_EQ(program.waitForExit(20s), 0);

  EXPECT_NE(output.find("\n当前最新版本：【v9.9.9】\n\n新版本说明\n\n欢迎使用 Morvane！\n"), std::string::npos)
      << output;
  std::vector<std::string> paths;
  for (const auto& request : pushes.tap().requests()) paths.push_back(request.path.substr(0, 9));
  // The expired account, in notify_mode order: PushPlus, Telegram, WeCom
  // (token, send), Bark. Then the report, to each channel as soon as its
  // pace allows: PushPlus (5 a minute) 12.5 s after its first.
  const std::vector<std::string> once = {"/send", "/bot123:t", "/cgi-bin/", "/cgi-bin/", "/barkkey/"};
  ASSERT_EQ(paths.size(), 2 * once.size());
  EXPECT_EQ(std::vector<std::string>(paths.begin(), paths.begin() + 5), once);
  std::vector<std::string> second(paths.begin() + 5, paths.end());
  std::vector<std::string> sorted = once;
  std::sort(second.begin(), second.end());
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(second, sorted);
  auto requests = pushes.tap().requests();
  std::stable_partition(requests.begin() + 5, requests.end(),
                        [](const testkit::RecordedRequest& request) { return request.path == "/send"; });
  EXPECT_GE(requests[5].connected - requests[0].connected, 12s);
  EXPECT_NE(requests[0].body.find(R"("title": "\u3010Morvane\u3011Cookie \u5df2\u5931\u6548\uff01")"),
            std::string::npos)
      << requests[0].body;
  EXPECT_NE(requests[5].body.find(R"("title": "\u3010Morvane\u3011")"), std::string::npos) << requests[5].body;
  for (const std::size_t i : {0, 5}) {
    EXPECT_NE(requests[i].body.find(R"(\n\n\u2014\u2014 \u901a\u77e5\u5c3e\u6ce8")"), std::string::npos)
        << requests[i].body;
  }
  std::size_t tunnels = 0;
  const std::string log = proxy.log();
  for (auto at = log.find("CONNECT 127.0.0.1:"); at != std::string::npos; at = log.find("CONNECT 127.0.0.1:", at + 1)) {
    ++tunnels;
  }
  EXPECT_EQ(tunnels, 2u) << log;
  EXPECT_EQ(output.find("pptoken"), std::string::npos);
  EXPECT_EQ(output.find("tgtoken"), std::string::npos);
  EXPECT_EQ(output.find("corpsecret"), std::string::npos);
  EXPECT_EQ(output.find("barkkey"), std::string::npos);
}

}  // namespace
}  // namespace morvane
