// The real program, started through a link in its folder from another
// folder, as a user starts it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "settings/command_line.h"
#include "settings/version.h"
#include "testkit/process.h"
#include "testkit/temp_dir.h"
#include "testkit/test_world.h"

namespace morvane {
namespace {

using namespace std::chrono_literals;

// The program prints this line as its delayed exit begins, so seeing it means the run's work is
// done and the output can be checked.
constexpr char kTenMinuteLine[] = "进程睡眠10分钟后自动退出（作用：临时解决exe运行完成后会闪退，可以 kill掉）";

// Each test gets its own loopback platform and two empty folders: app_ holds the link to the
// program and its files, elsewhere_ is the working directory. Files found or written in app_ thus
// show that the program goes by the link's folder.
class ProgramTest : public ::testing::Test {
 protected:
  ProgramTest() {
    // A link, not a copy: a program that resolved it to the real binary's folder would miss the
    // files the tests write beside it.
    std::filesystem::create_symlink(MORVANE_BINARY, app_.path() / "morvane");
    for (const auto& account : {account_, expired_, third_}) platform_.addAccount(account);
  }

  // The program with the platform's hosts on loopback and the test
  // authority as its trust store.
  testkit::Process start(std::map<std::string, std::string> env = {}) {
    env["PATH"] = "/usr/bin:/bin";
    // merge() keeps keys that are already there, so a test's own values and the PATH above win
    // over the platform's.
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

// Covers a whole run from a settings file: the opening lines, the account check, the place of the
// log folder and the timing of an interrupted exit.
TEST_F(ProgramTest, ARunEndsThroughTheTenMinuteWaitAndAnInterruptEndsItThreeSecondsLater) {
  // The expired cookie stands in the middle, so the output must name it as account 2 and still
  // count two valid accounts.
  app_.write("MorvaneConfig.ini",
             "[main]\nJD_COOKIE = " + account_.cookie() + "&" + expired_.cookie() + "&" + third_.cookie() +
                 "\nopenCardBean = 10\nsleepNum = 0\nrecord = false\n"
                 "onlyRecord = false\nmemory = true\nprintlog = true\nisRemoteSid = false\nTG_BOT_TOKEN =\n"
                 "TG_USER_ID =\nPUSH_PLUS_TOKEN =\nTG_PROXY_IP =\nTG_PROXY_PORT =\nTG_API_HOST =\nQYWX_AM =\n"
                 "Concurrent = false\nBARK =\n");
  // 1002 appears twice, so the expected shop count is 2, not 3.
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
  // The working directory stays without a log folder; the one the run makes is beside the link.
  EXPECT_FALSE(elsewhere_.exists("log"));

  // Taken before the signal is sent, so the measured time cannot come out shorter than the
  // program's own wait.
  const auto interrupted = std::chrono::steady_clock::now();
  program.interrupt();
  EXPECT_EQ(program.waitForExit(20s), 0);
  const auto took = std::chrono::steady_clock::now() - interrupted;
  // The bounds around the three seconds leave half a second below and five above for a slow
  // machine, yet still tell this exit from an immediate one and from the ten-minute wait.
  EXPECT_GE(took, 2500ms);
  EXPECT_LE(took, 8s);
}

// A scheduled run with MORVANE_EXIT_WAIT=0 ends right after its report,
// with its code.
TEST_F(ProgramTest, MorvaneExitWaitZeroEndsTheRunRightAfterItsReport) {
  app_.write("shopid.txt", "1001\n1002\n");
  testkit::Process program =
      start({{"JD_COOKIE", account_.cookie()}, {"openCardBean", "10"}, {"sleepNum", "0"}, {"MORVANE_EXIT_WAIT", "0"}});
  EXPECT_EQ(program.waitForExit(60s), 0) << program.output();
  const std::string output = program.output();
  EXPECT_NE(output.find("------- 入会总耗时 : "), std::string::npos) << output;
  EXPECT_TRUE(output.ends_with("进程不等待，立即退出（MORVANE_EXIT_WAIT=0）\n")) << output;
}

// The settings come from the environment here, as no MorvaneConfig.ini is written. The failed run
// still goes through the ten-minute wait, and the interrupt that shortens it must keep code 2.
TEST_F(ProgramTest, AnEmptyShopListEndsWithCodeTwo) {
  app_.write("shopid.txt", "");
  testkit::Process program = start({{"JD_COOKIE", "pt_key=key;pt_pin=pin;"}, {"openCardBean", "5"}, {"sleepNum", "0"}});
  ASSERT_TRUE(program.waitForOutput(kTenMinuteLine, 30s)) << program.output();
  EXPECT_NE(program.output().find("已获取并使用Env环境 Cookie\n"), std::string::npos);
  EXPECT_NE(program.output().find("Error:请检查shopid.txt文件是否正常！\n\n"), std::string::npos);
  program.interrupt();
  EXPECT_EQ(program.waitForExit(20s), 2);
}

// A TZ that names no zone file (an empty one in TZDIR, /etc/passwd) is
// said, as the times are then UTC; Asia/Shanghai, empty in TZDIR, is
// found in the next folder or falls back to its built-in rule.
TEST_F(ProgramTest, AFileThatIsNoZoneFileIsNotTakenForTheZone) {
  app_.write("shopid.txt", "");
  elsewhere_.write("zones/Asia/Shanghai", "");
  elsewhere_.write("zones/Mars/Olympus", "");
  struct Case {
    const char* tz;
    bool utc;
  };
  for (const Case c : {Case{"/etc/passwd", true}, Case{"Mars/Olympus", true}, Case{"Asia/Shanghai", false}}) {
    testkit::Process program = start({{"JD_COOKIE", "pt_key=key;pt_pin=pin;"},
                                      {"openCardBean", "5"},
                                      {"sleepNum", "0"},
                                      {"TZ", c.tz},
                                      {"TZDIR", elsewhere_.pwd() + "zones"}});
    ASSERT_TRUE(program.waitForOutput(kTenMinuteLine, 30s)) << program.output();
    program.interrupt();
    EXPECT_EQ(program.waitForExit(20s), 2);
    const std::string output = program.output();
    EXPECT_EQ(output.find(std::string("找不到时区 ") + c.tz + " 的时区文件") != std::string::npos, c.utc) << output;
  }
}

// A scheduled run overlapping another one in the same folder ends at once;
// a run that was killed leaves no lock behind.
TEST_F(ProgramTest, OneRunAtATimeWorksInAFolderAndAKilledRunBlocksNone) {
  app_.write("shopid.txt", "1001\n");
  const std::map<std::string, std::string> env = {
      {"JD_COOKIE", account_.cookie()}, {"openCardBean", "5"}, {"sleepNum", "0"}, {"isRemoteSid", "false"}};
  testkit::Process first = start(env);
  ASSERT_TRUE(first.waitForOutput(kTenMinuteLine, 30s)) << first.output();

  // The first run has finished its work but is still in its ten-minute wait, and that is enough to
  // keep the second one out.
  testkit::Process second = start(env);
  // Ten seconds is far less than the delayed exit takes, so this also shows that the refused run
  // skips that wait.
  EXPECT_EQ(second.waitForExit(10s), 5);
  EXPECT_NE(second.output().find("另一个 Morvane 正在此文件夹中运行"), std::string::npos) << second.output();
  EXPECT_EQ(second.output().find("欢迎使用 Morvane！"), std::string::npos) << second.output();

  first.kill();
  // The killed process must be gone before the third run starts, or the third could still find the
  // folder taken.
  first.waitForExit(10s);
  testkit::Process third = start(env);
  ASSERT_TRUE(third.waitForOutput(kTenMinuteLine, 30s)) << third.output();
  EXPECT_EQ(third.output().find("另一个 Morvane"), std::string::npos);
  third.interrupt();
  EXPECT_EQ(third.waitForExit(20s), 0);
}

// Unlike an interrupt in the ten-minute wait, which keeps the run's own code, this one replaces it
// with 130, the usual shell code for SIGINT (128 + 2).
TEST_F(ProgramTest, AnInterruptBeforeAnyWaitingPointEndsAtOnceWithCode130) {
  app_.write("MorvaneConfig.ini", "[main]\nopenCardBean = 5\n");  // no cookie: a one-minute wait, no waiting point
  testkit::Process program = start();
  ASSERT_TRUE(program.waitForOutput("都无法获取到您的cookies", 30s)) << program.output();
  program.interrupt();
  // Five seconds is well below the one-minute wait, so a pass means that the interrupt cut it
  // short.
  EXPECT_EQ(program.waitForExit(5s), 130);
}

TEST_F(ProgramTest, OptionsAnswerAtOnceWithTheirCodes) {
  struct Case {
    std::vector<std::string> arguments;
    int code;
    std::string output;
  };
  const std::string usage = settings::usage() + "\n";
  // In the last case --version is valid by itself, but the extra argument turns the whole command
  // line into a mistake: code 2, and no version is printed.
  const Case cases[] = {
      {{"--version"}, 0, std::string("Morvane ") + settings::kVersion + "\n"},
      {{"-V"}, 0, std::string("Morvane ") + settings::kVersion + "\n"},
      {{"--help"}, 0, usage},
      {{"-h"}, 0, usage},
      {{"--bogus"}, 2, "未知的参数：--bogus\n" + usage},
      {{"--version", "extra"}, 2, "未知的参数：extra\n" + usage},
  };
  for (const Case& c : cases) {
    // The environment holds nothing but PATH: these options must answer without settings, cookies
    // or a platform.
    testkit::Process program((app_.path() / "morvane").string(), elsewhere_.path().string(),
                             {{"PATH", "/usr/bin:/bin"}}, c.arguments);
    EXPECT_EQ(program.waitForExit(10s), c.code) << c.arguments[0];
    EXPECT_EQ(program.output(), c.output) << c.arguments[0];
    // A mistake's lines go to standard error alone, the answers to standard
    // output alone.
    std::vector<std::string> withoutErrors = {"-c", "exec \"$0\" \"$@\" 2>/dev/null",
                                              (app_.path() / "morvane").string()};
    // With sh -c the first word after the script becomes $0, here the program's path, and the rest
    // become "$@". exec puts the program in the shell's place, so the exit code read below is the
    // program's own.
    withoutErrors.insert(withoutErrors.end(), c.arguments.begin(), c.arguments.end());
    testkit::Process standardOutput("/bin/sh", elsewhere_.path().string(), {{"PATH", "/usr/bin:/bin"}}, withoutErrors);
    EXPECT_EQ(standardOutput.waitForExit(10s), c.code) << c.arguments[0];
    // Code 2 marks the mistakes, whose text went to the discarded standard error; the other cases
    // must print the same text as before.
    EXPECT_EQ(standardOutput.output(), c.code == 2 ? "" : c.output) << c.arguments[0];
  }
  // Runs after all the cases, so none of them may have created the log folder.
  EXPECT_FALSE(std::filesystem::exists(app_.path() / "log"));
}

// The real program against the loopback push services: every configured
// channel gets the message, and nothing reaches the platform or the maker.
TEST_F(ProgramTest, TheTestPushSendsThroughEveryChannelAndNothingElse) {
  testkit::TestPushServices services;
  const std::string base = services.server().baseUrl();
  std::map<std::string, std::string> env = {
      {"MORVANE_TELEGRAM_URL", base}, {"MORVANE_PUSHPLUS_URL", base},  {"MORVANE_BARK_URL", base},
      {"MORVANE_WECOM_URL", base},    {"TG_BOT_TOKEN", "123:tgtoken"}, {"TG_USER_ID", "42"},
      {"PUSH_PLUS_TOKEN", "pptoken"}, {"BARK_PUSH", "barkkey"},        {"QYWX_AM", "corp,corpsecret,@all,1000002"}};
  testkit::Process program((app_.path() / "morvane").string(), elsewhere_.path().string(),
                           [&] {
                             auto all = env;
                             all["PATH"] = "/usr/bin:/bin";
                             all.merge(platform_.environment());
                             return all;
                           }(),
                           {"--test-push"});
  EXPECT_EQ(program.waitForExit(30s), 0) << program.output();
  const std::string output = program.output();
  EXPECT_NE(output.find("测试推送：4 个渠道\n"), std::string::npos) << output;
  EXPECT_NE(
      output.find(
          "\n测试推送结果：\n  PushPlus：成功\n  Telegram：成功\n  企业微信：成功\n  Bark：成功\n全部渠道推送成功\n"),
      std::string::npos)
      << output;
  EXPECT_EQ(services.tap().requests().size(), 5u);  // WeCom asks for its token first
  EXPECT_TRUE(platform_.tap().requests().empty());
  for (const char* secret : {"tgtoken", "pptoken", "barkkey", "corpsecret"}) {
    EXPECT_EQ(output.find(secret), std::string::npos) << secret;
  }

  services.telegramAnswer = R"({"ok":false})";
  testkit::Process failing((app_.path() / "morvane").string(), elsewhere_.path().string(),
                           {{"PATH", "/usr/bin:/bin"},
                            {"SSL_CERT_FILE", platform_.environment().at("SSL_CERT_FILE")},
                            {"MORVANE_TELEGRAM_URL", base},
                            {"TG_BOT_TOKEN", "123:tgtoken"},
                            {"TG_USER_ID", "42"}},
                           {"--test-push"});
  EXPECT_EQ(failing.waitForExit(30s), 1) << failing.output();
  EXPECT_NE(failing.output().find("  Telegram：失败\n1 个渠道推送失败\n"), std::string::npos) << failing.output();

  testkit::Process none((app_.path() / "morvane").string(), elsewhere_.path().string(), {{"PATH", "/usr/bin:/bin"}},
                        {"--test-push"});
  EXPECT_EQ(none.waitForExit(10s), 1);
  EXPECT_NE(none.output().find("没有配置任何推送渠道"), std::string::npos) << none.output();

  // A file whose reading stopped at a missing key: its later keys (here
  // the Telegram token) are unread, which the test push says, ending with 1
  // though the channel set in the environment took the message.
  services.telegramAnswer = R"({"ok":true,"result":{}})";
  app_.write("MorvaneConfig.ini",
             "[main]\nJD_COOKIE =\nopenCardBean = 10\nsleepNum = 0\nrecord = true\nonlyRecord = false\n"
             "printlog = true\nisRemoteSid = false\nTG_BOT_TOKEN = 123:filetoken\nTG_USER_ID = 43\n");
  testkit::Process stopped((app_.path() / "morvane").string(), elsewhere_.path().string(),
                           {{"PATH", "/usr/bin:/bin"},
                            {"SSL_CERT_FILE", platform_.environment().at("SSL_CERT_FILE")},
                            {"MORVANE_PUSHPLUS_URL", base},
                            {"PUSH_PLUS_TOKEN", "pptoken"}},
                           {"--test-push"});
  EXPECT_EQ(stopped.waitForExit(30s), 1) << stopped.output();
  EXPECT_NE(stopped.output().find("Error: [main] 段缺少 memory；读取到此为止，其后的 printlog、isRemoteSid、"
                                  "TG_BOT_TOKEN、TG_USER_ID 未读取\n"),
            std::string::npos)
      << stopped.output();
  EXPECT_NE(stopped.output().find("测试推送：1 个渠道\n"), std::string::npos) << stopped.output();
  EXPECT_TRUE(
      stopped.output().ends_with("全部渠道推送成功\nMorvaneConfig.ini 的读取在出错的键处停止（见上方的 Error "
                                 "行），其后的设置都未生效：请改正后再试\n"))
      << stopped.output();
  EXPECT_EQ(stopped.output().find("filetoken"), std::string::npos);
}

}  // namespace
}  // namespace morvane
