// The real program, started through a link in its folder from another
// folder, as a user starts it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "settings/version.h"
#include "testkit/process.h"
#include "testkit/temp_dir.h"
#include "testkit/test_world.h"

namespace morvane {
namespace {

using namespace std::chrono_literals;

constexpr char kTenMinuteLine[] = "进程睡眠10分钟后自动退出（作用：临时解决exe运行完成后会闪退，可以 kill掉）";

class ProgramTest : public ::testing::Test {
 protected:
  ProgramTest() {
    std::filesystem::create_symlink(MORVANE_BINARY, app_.path() / "morvane");
    for (const auto& account : {account_, expired_, third_}) platform_.addAccount(account);
  }

  // The program with the platform's hosts on loopback and the test
  // authority as its trust store.
  testkit::Process start(std::map<std::string, std::string> env = {}) {
    env["PATH"] = "/usr/bin:/bin";
    env.merge(platform_.environment());
    return testkit::Process((app_.path() / "morvane").string(), elsewhere_.path().string(), env);
  }

  testkit::TestPlatform platform_;
  const sandbox::PlatformAccount account_{"jd_user", "用户甲"};
  const sandbox::PlatformAccount expired_{"jd_expired", std::nullopt};
  const sandbox::PlatformAccount third_{"jd_third", "用户丙"};
  testkit::TempDir app_;
  testkit::TempDir elsewhere_;
};

TEST_F(ProgramTest, ARunEndsThroughTheTenMinuteWaitAndAnInterruptEndsItThreeSecondsLater) {
  app_.write("MorvaneConfig.ini",
             "[main]\nJD_COOKIE = " + account_.cookie() + "&" + expired_.cookie() + "&" + third_.cookie() +
                 "\nopenCardBean = 10\nsleepNum = 0\nrecord = false\n"
                 "onlyRecord = false\nmemory = true\nprintlog = true\nisRemoteSid = false\nTG_BOT_TOKEN =\n"
                 "TG_USER_ID =\nPUSH_PLUS_TOKEN =\nTG_PROXY_IP =\nTG_PROXY_PORT =\nTG_API_HOST =\nQYWX_AM =\n"
                 "Concurrent = false\nBARK =\n");
  app_.write("shopid.txt", "1001\n1002\n1002\n");
  testkit::Process program = start();
  ASSERT_TRUE(program.waitForOutput(kTenMinuteLine, 30s)) << program.output();
  const std::string output = program.output();
  EXPECT_EQ(output.find("参数配置有误"), std::string::npos) << output;
  EXPECT_NE(output.find(std::string("@Version: ") + settings::kVersion + "\n公告来自 " + platform_.noticeUrl() +
                        "\n欢迎使用 Morvane！\n从本地shopid.txt获取shopid\n获取到店铺数量: "
                        "2\n您已设置入会条件：10 京豆\n"),
            std::string::npos)
      << output;
  EXPECT_NE(output.find("您已配置3个账号\n账号2【jd_expired】Cookie 已失效！请重新获取。\n共2个有效账号\n"),
            std::string::npos)
      << output;
  EXPECT_EQ(output.find("AAJ"), std::string::npos);  // no cookie key is ever printed
  EXPECT_NE(output.find("------- 入会总耗时 : "), std::string::npos);
  EXPECT_TRUE(app_.exists("log"));
  EXPECT_FALSE(elsewhere_.exists("log"));

  const auto interrupted = std::chrono::steady_clock::now();
  program.interrupt();
  EXPECT_EQ(program.waitForExit(20s), 0);
  const auto took = std::chrono::steady_clock::now() - interrupted;
  EXPECT_GE(took, 2500ms);
  EXPECT_LE(took, 8s);
}

TEST_F(ProgramTest, AnEmptyShopListEndsWithCodeTwo) {
  app_.write("shopid.txt", "");
  testkit::Process program = start({{"JD_COOKIE", "pt_key=key;pt_pin=pin;"}, {"openCardBean", "5"}, {"sleepNum", "0"}});
  ASSERT_TRUE(program.waitForOutput(kTenMinuteLine, 30s)) << program.output();
  EXPECT_NE(program.output().find("已获取并使用Env环境 Cookie\n"), std::string::npos);
  EXPECT_NE(program.output().find("Error:请检查shopid.txt文件是否正常！\n\n"), std::string::npos);
  program.interrupt();
  EXPECT_EQ(program.waitForExit(20s), 2);
}

// A scheduled run overlapping another one in the same folder ends at once;
// a run that was killed leaves no lock behind.
TEST_F(ProgramTest, OneRunAtATimeWorksInAFolderAndAKilledRunBlocksNone) {
  app_.write("shopid.txt", "1001\n");
  const std::map<std::string, std::string> env = {
      {"JD_COOKIE", account_.cookie()}, {"openCardBean", "5"}, {"sleepNum", "0"}, {"isRemoteSid", "false"}};
  testkit::Process first = start(env);
  ASSERT_TRUE(first.waitForOutput(kTenMinuteLine, 30s)) << first.output();

  testkit::Process second = start(env);
  EXPECT_EQ(second.waitForExit(10s), 5);
  EXPECT_NE(second.output().find("另一个 Morvane 正在此文件夹中运行"), std::string::npos) << second.output();
  EXPECT_EQ(second.output().find("欢迎使用 Morvane！"), std::string::npos) << second.output();

  first.kill();
  first.waitForExit(10s);
  testkit::Process third = start(env);
  ASSERT_TRUE(third.waitForOutput(kTenMinuteLine, 30s)) << third.output();
  EXPECT_EQ(third.output().find("另一个 Morvane"), std::string::npos);
  third.interrupt();
  EXPECT_EQ(third.waitForExit(20s), 0);
}

TEST_F(ProgramTest, AnInterruptBeforeAnyWaitingPointEndsAtOnceWithCode130) {
  app_.write("MorvaneConfig.ini", "[main]\nopenCardBean = 5\n");  // no cookie: a one-minute wait, no waiting point
  testkit::Process program = start();
  ASSERT_TRUE(program.waitForOutput("都无法获取到您的cookies", 30s)) << program.output();
  program.interrupt();
  EXPECT_EQ(program.waitForExit(5s), 130);
}

}  // namespace
}  // namespace morvane
