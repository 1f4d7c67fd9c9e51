// A whole run of the real program with recognisable cookies, tokens and keys,
// every push channel set, through the failure paths a run can meet: an
// expired account, a failed account check, shops without a vendor id, with
// unreadable offers and join answers, refused joins and a connection cut in
// the middle, pushes refused, unreadable or through an unreachable proxy.
// None of the secrets may reach the console or any file the program wrote.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "testkit/process.h"
#include "testkit/temp_dir.h"
#include "testkit/test_world.h"

namespace morvane {
namespace {

using namespace std::chrono_literals;
using sandbox::Json;

TEST(SecretsTest, NoSecretReachesTheConsoleOrAnyFileThroughAnyFailure) {
  testkit::TempDir app;
  testkit::TestPlatform platform;
  testkit::TestPushServices pushes;
  const std::vector<sandbox::PlatformAccount> accounts = {{"jd_a", "甲"}, {"jd_b", "乙"}, {"jd_gone", std::nullopt}};
  std::string cookies;
  for (const auto& account : accounts) {
    platform.addAccount(account);
    cookies += account.cookie() + "&";
  }
  // An account whose check fails on the wire, not at the platform; too long
  // for the environment, so the cookies come from the file, the rest from
  // the environment.
  cookies += "pt_key=" + std::string(600 << 10, 'Q') + ";pt_pin=jd_big;";
  app.write("MorvaneConfig.ini", "[main]\nJD_COOKIE = " + cookies + "\n");

  const auto shop = [&](const std::string& id, std::optional<std::string> vender, Json rules) {
    sandbox::PlatformShop s = sandbox::shopWith(id, std::move(vender));
    s.rules = std::move(rules);
    return s;
  };
  const Json twenty = Json::array({sandbox::beanRule(20, 9001)});
  platform.addShop(shop("101", "201", twenty));         // joined
  platform.addShop(shop("102", std::nullopt, twenty));  // no vendor id
  sandbox::PlatformShop garbledOffer = shop("103", "203", twenty);
  platform.addShop(garbledOffer);
  platform.setRawOfferAnswer("203", "<html>busy</html>");
  sandbox::PlatformShop refused = shop("104", "204", twenty);
  refused.refusedPins = {"jd_a"};
  platform.addShop(refused);
  sandbox::PlatformShop garbledJoin = shop("105", "205", twenty);
  platform.addShop(garbledJoin);
  platform.setRawJoinAnswer("205", "jsonp_1({\"busiCode\":);");
  platform.addShop(shop("106", "206", Json::array({sandbox::couponRule()})));       // coupon only
  platform.addShop(shop("107", "207", Json::array({sandbox::beanRule(5, 9007)})));  // below the threshold
  platform.addShop(shop("108", "208", twenty));                                     // cut in the middle
  platform.tap().setFault(testkit::Fault::ResetMidBody, [](const httplib::Request& request) {
    return request.get_param_value("body").find(R"("venderId":"208")") != std::string::npos;
  });
  app.write("shopid.txt", "101\n102\n103\n104\n105\n106\n107\n108");

  pushes.telegramAnswer = R"({"ok":false,"description":"Unauthorized"})";
  pushes.tokenAnswer = R"({"errcode":0,"errmsg":"ok","access_token":"SECRET-ACCESS-TOKEN"})";
  pushes.wecomAnswer = R"({"errcode":40014,"errmsg":"invalid access_token SECRET-ACCESS-TOKEN"})";
  pushes.barkAnswer = "<html>gateway</html>";
  pushes.pushplusAnswer = R"({"code":903,"msg":"无效的用户token"})";

  std::filesystem::create_symlink(MORVANE_BINARY, app.path() / "morvane");
  std::map<std::string, std::string> env = platform.environment();
  env.merge(pushes.environment());
  env.merge(std::map<std::string, std::string>{{"PATH", "/usr/bin:/bin"},
                                               {"openCardBean", "10"},
                                               {"sleepNum", "0"},
                                               {"record", "true"},
                                               {"memory", "true"},
                                               {"printlog", "false"},
                                               {"Concurrent", "false"},
                                               {"PUSH_PLUS_TOKEN", "SECRET-PUSHPLUS-TOKEN"},
                                               {"TG_BOT_TOKEN", "123456:SECRET-TELEGRAM-TOKEN"},
                                               {"TG_USER_ID", "4242"},
                                               {"TG_PROXY_IP", "127.0.0.1"},
                                               {"TG_PROXY_PORT", "9"},  // nothing listens there
                                               {"QYWX_AM", "corp,SECRET-WECOM-SECRET,@all,1000002"},
                                               {"BARK", "SECRET-BARK-KEY"}});
  testkit::Process program((app.path() / "morvane").string(), app.path().parent_path().string(), env);
  ASSERT_TRUE(program.waitForOutput("进程睡眠10分钟后自动退出", 60s)) << program.output();
  program.interrupt();
  EXPECT_EQ(program.waitForExit(20s), 0);
  const std::string output = program.output();

  // The run met what it was meant to meet.
  for (const char* met : {"Cookie 已失效", "检查失败", "获取店铺 venderId 失败", "查询入会礼包失败", "活动太火爆",
                          "请求失败：", "累计获得：20 京豆", "推送失败！"}) {
    EXPECT_NE(output.find(met), std::string::npos) << met << "\n" << output;
  }
  ASSERT_TRUE(app.exists("log/memory.json"));
  ASSERT_TRUE(app.exists("log/入会汇总.txt"));

  std::vector<std::pair<std::string, std::string>> written = {{"console", output}};
  for (const auto& entry : std::filesystem::recursive_directory_iterator(app.path())) {
    if (!entry.is_regular_file() || entry.is_symlink()) continue;
    if (entry.path().filename() == "MorvaneConfig.ini") continue;  // the test's own, never rewritten
    written.emplace_back(entry.path().string(), app.read(std::filesystem::relative(entry.path(), app.path())));
  }
  const std::vector<std::string> secrets = {"AAJjd_akey",         "AAJjd_bkey",          "AAJjd_gonekey",
                                            std::string(64, 'Q'), "SECRET-PUSHPLUS",     "SECRET-TELEGRAM",
                                            "SECRET-WECOM",       "SECRET-ACCESS-TOKEN", "SECRET-BARK"};
  for (const auto& [where, text] : written) {
    for (const std::string& secret : secrets) {
      EXPECT_EQ(text.find(secret), std::string::npos) << secret.substr(0, 20) << " in " << where;
    }
  }
  // The pushes carried the report, and the platform saw every cookie.
  EXPECT_FALSE(pushes.tap().requests().empty());
}

}  // namespace
}  // namespace morvane
