// morvane.exe under Wine against the loopback world, served natively here:
// a whole run (notice, account check, walk with joins, record files with
// Chinese names, statistics, pushes), resume after a kill, and the whole exit
// codes. `ctest --preset windows` runs these through tests/wine/wine.sh, with
// MORVANE_WINDOWS_BUILD (the folder holding morvane.exe and
// exit_code_probe.exe, which scripts/windows builds) and WINE (the wine64
// loader) set.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>
#include <thread>

#include "records/progress_record.h"
#include "sys/files.h"
#include "testkit/process.h"
#include "testkit/temp_dir.h"
#include "testkit/test_world.h"

namespace morvane {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr char kTenMinuteLine[] = "进程睡眠10分钟后自动退出（作用：临时解决exe运行完成后会闪退，可以 kill掉）";
// Wine starts slowly the first time; every wait allows for it.
constexpr auto kStartAllowance = 90s;

std::string settingsText(const std::string& cookies, const std::string& sleepNum, bool remote = false) {
  return "[main]\r\nJD_COOKIE = " + cookies + "\r\nopenCardBean = 10\r\nsleepNum = " + sleepNum +
         "\r\nrecord = true\r\nonlyRecord = false\r\nmemory = true\r\nprintlog = false\r\nisRemoteSid = " +
         (remote ? "true" : "false") +
         "\r\nTG_BOT_TOKEN = 123:tgtoken\r\nTG_USER_ID = 42\r\nPUSH_PLUS_TOKEN = pptoken\r\nTG_PROXY_IP =\r\n"
         "TG_PROXY_PORT =\r\nTG_API_HOST =\r\nQYWX_AM = corp,corpsecret,@all,1000002\r\nConcurrent = false\r\n"
         "BARK = barkkey\r\n";
}

// A Linux path as Wine's Windows programs name it (drive Z: is the root).
std::string windowsPath(const fs::path& path) {
  std::string text = "Z:" + path.string();
  for (char& c : text) {
    if (c == '/') c = '\\';
  }
  return text;
}

// The Linux process that runs the Windows program `name` (Wine starts each
// Windows process as one of its own), or -1.
int linuxProcessOf(const std::string& name) {
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return -1;
  int found = -1;
  while (const dirent* entry = ::readdir(proc)) {
    const int pid = std::atoi(entry->d_name);
    if (pid <= 0) continue;
    std::ifstream in("/proc/" + std::string(entry->d_name) + "/cmdline", std::ios::binary);
    const std::string commandLine((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (commandLine.find(name) != std::string::npos && commandLine.find("exit_code_probe") == std::string::npos) {
      found = pid;
    }
  }
  ::closedir(proc);
  return found;
}

class WineProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* build = std::getenv("MORVANE_WINDOWS_BUILD");
    const char* wine = std::getenv("WINE");
    if (build == nullptr || wine == nullptr) GTEST_SKIP() << "ctest --preset windows runs these";
    build_ = build;
    wine_ = wine;
    // A folder name of its own for each test, so that the probe finds this
    // test's program and no other.
    program_ = "morvane-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".exe";
    for (char& c : program_) {
      if (c == '/') c = '-';
    }
    fs::copy_file(build_ / "morvane.exe", app_.path() / program_);
    for (const auto& account : {first_, expired_, second_}) platform_.addAccount(account);
    pushes_.setListener([this](const sandbox::SeenPush& push) {
      std::lock_guard lock(mutex_);
      seen_.push_back(push);
    });
  }

  std::string cookies() const { return first_.cookie() + "&" + expired_.cookie() + "&" + second_.cookie(); }

  std::map<std::string, std::string> environment() const {
    std::map<std::string, std::string> env = platform_.environment();
    env.merge(pushes_.environment());
    env["SSL_CERT_FILE"] = windowsPath(env["SSL_CERT_FILE"]);
    // Wine stores Windows file names in the Linux locale's encoding: it needs
    // a UTF-8 locale for Chinese names.
    env["LANG"] = "C.UTF-8";
    for (const auto& [name, value] : extraEnvironment_) env[name] = value;
    for (const char* name : {"WINEPREFIX", "WINEDEBUG", "WINEDLLOVERRIDES", "HOME", "PATH"}) {
      if (const char* value = std::getenv(name)) env[name] = value;
    }
    return env;
  }

  // morvane.exe started from another folder; through the probe when the
  // whole exit code is wanted.
  testkit::Process start(bool probe = false) const {
    std::vector<std::string> arguments;
    if (probe) arguments.push_back(windowsPath(build_ / "tests/windows/exit_code_probe.exe"));
    arguments.push_back(windowsPath(app_.path() / program_));
    return testkit::Process(wine_, elsewhere_.path().string(), environment(), arguments);
  }

  // Ctrl+C to the Windows program itself (not to the probe).
  void interrupt(testkit::Process& process) const {
    const int pid = linuxProcessOf(program_);
    if (pid > 0) {
      ::kill(pid, SIGINT);
    } else {
      process.interrupt();
    }
  }

  // The probe's report of the whole exit code, or -1.
  static int probedCode(const std::string& output) {
    const auto at = output.rfind("exit code ");
    return at == std::string::npos ? -1 : std::atoi(output.c_str() + at + 10);
  }

  fs::path build_;
  std::string wine_;
  std::string program_;
  testkit::TestPlatform platform_;
  testkit::TestPushServices pushes_;
  const sandbox::PlatformAccount first_{"jd_first", "小林"};
  const sandbox::PlatformAccount expired_{"jd_expired", std::nullopt};
  const sandbox::PlatformAccount second_{"jd_second", "阿梅"};
  testkit::TempDir app_;
  testkit::TempDir elsewhere_;
  std::map<std::string, std::string> extraEnvironment_;
  std::mutex mutex_;
  std::vector<sandbox::SeenPush> seen_;  // guarded by mutex_
};

TEST_F(WineProgramTest, AWholeRunShowsChineseTextWritesItsFilesAndPushesItsReport) {
  platform_.setNotice(sandbox::noticeWith({{"footer", "—— 通知尾注"}}));
  std::string ids = platform_.addBeanShops(3, 30);
  sandbox::PlatformShop member = sandbox::shopWith("501", "601");
  member.cardName = "北岸咖啡会员卡";
  member.rules = sandbox::Json::array({sandbox::beanRule(20, 9001)});
  // Both accounts are members: the offer query carries a randomly chosen
  // account's cookie, and each account's turn then meets the same answer.
  member.members = {first_.pin, second_.pin};
  platform_.addShop(member);
  app_.write("shopid.txt", ids + "\r\n501\r\n");
  app_.write("MorvaneConfig.ini", settingsText(cookies(), "0"));

  testkit::Process program = start();
  ASSERT_TRUE(program.waitForOutput(kTenMinuteLine, kStartAllowance)) << program.output();
  const std::string output = program.output();
  program.interrupt();
  EXPECT_EQ(program.waitForExit(30s), 0) << program.output();

  for (const char* line :
       {"欢迎使用 Morvane！", "获取到店铺数量: 4", "您已配置3个账号", "账号2【jd_expired】Cookie 已失效！请重新获取。",
        "共2个有效账号", "加入店铺会员成功", "账号1:【小林】累计获得：90 京豆", "账号2:【阿梅】累计获得：",
        "您已经是本店会员", "------- 入会总耗时 : ", "推送成功！"}) {
    EXPECT_NE(output.find(line), std::string::npos) << line << "\n" << output;
  }
  EXPECT_EQ(output.find("AAJ"), std::string::npos);  // no cookie key is ever printed
  EXPECT_EQ(output.find("tgtoken"), std::string::npos);

  // The files lie beside the program, not in the folder it was started from.
  EXPECT_FALSE(elsewhere_.exists("log"));
  const records::Record record = records::Record::parse(app_.read("log/memory.json"));
  EXPECT_EQ(record.value("jd_first", 0LL), 90);
  EXPECT_NE(app_.read("log/memory.json").find("\r\n"), std::string::npos);
  EXPECT_NE(app_.read("log/入会汇总.txt").find("\r\n"), std::string::npos) << output;
  for (const char* file : {"log/可退会账号【小林】.txt", "log/可退会账号【阿梅】.txt"}) {
    EXPECT_NE(app_.read(file).find("北岸咖啡会员卡销卡"), std::string::npos) << file << "\n" << output;
  }
  bool thresholdFile = false;
  for (const auto& entry : fs::directory_iterator(app_.path() / "log")) {
    thresholdFile |= sys::utf8FromPath(entry.path().filename()).starts_with("入会10豆以上的shopid-");
  }
  EXPECT_TRUE(thresholdFile);
  EXPECT_NE(app_.read("Readme.md").find("# Morvane 使用说明\r\n"), std::string::npos);

  std::lock_guard lock(mutex_);
  std::set<std::string> channels;
  for (const auto& push : seen_) channels.insert(push.channel);
  EXPECT_EQ(channels, (std::set<std::string>{"Telegram", "PushPlus", "Bark", "企业微信"}));
}

TEST_F(WineProgramTest, AKilledRunResumesWhereItStopped) {
  app_.write("shopid.txt", platform_.addBeanShops(10));
  app_.write("MorvaneConfig.ini", settingsText(cookies(), "0.2"));
  {
    testkit::Process first = start();
    ASSERT_TRUE(first.waitForOutput("账号2:【阿梅】累计获得：40 京豆", kStartAllowance)) << first.output();
    first.kill();
    first.waitForExit(10s);
  }
  const records::Record saved = records::Record::parse(app_.read("log/memory.json"));  // never torn
  const long long t1 = saved.at("t1_startNum");
  const long long t2 = saved.at("t2_startNum");
  const long long earlierBeans = saved.value("jd_first", 0LL) + saved.value("jd_second", 0LL);
  ASSERT_GT(earlierBeans, 0);
  platform_.tap().clearRequests();

  testkit::Process second = start();
  ASSERT_TRUE(second.waitForOutput(kTenMinuteLine, kStartAllowance)) << second.output();
  const std::string output = second.output();
  interrupt(second);
  EXPECT_EQ(second.waitForExit(30s), 0);
  EXPECT_NE(output.find("已启用记忆功能 memory= True，线程2从第【" + std::to_string(t2) + "】店铺开始"),
            std::string::npos)
      << output;
  // Each worker handles its saved shop again, then the rest of its half,
  // with both valid accounts.
  const long long laterJoins = static_cast<long long>(platform_.calls("bindWithVender").size());
  EXPECT_EQ(laterJoins, 2 * ((5 - t1) + (10 - t2)));
  const records::Record finished = records::Record::parse(app_.read("log/memory.json"));
  EXPECT_EQ(finished.value("jd_first", 0LL) + finished.value("jd_second", 0LL), earlierBeans + 20 * laterJoins);
}

TEST_F(WineProgramTest, CtrlCOutsideAWaitingPointEndsAtOnceWith130) {
  app_.write("MorvaneConfig.ini", "[main]\r\nopenCardBean = 5\r\n");  // no cookie: a silent wait, no waiting point
  testkit::Process program = start(/*probe=*/true);
  ASSERT_TRUE(program.waitForOutput("都无法获取到您的cookies", kStartAllowance)) << program.output();
  const auto interrupted = std::chrono::steady_clock::now();
  interrupt(program);
  ASSERT_TRUE(program.waitForOutput("exit code ", 20s)) << program.output();
  EXPECT_LT(std::chrono::steady_clock::now() - interrupted, 10s);
  EXPECT_EQ(probedCode(program.output()), 130);
}

enum class Cause {
  NoShopFile,          // no shopid.txt
  OnlyExpiredAccount,  // no account passes the check
  BrokenNotice,        // the notice is not JSON
  UntrustedNotice,     // no SSL_CERT_FILE: the Windows store, which lacks the loopback authority
  UnreachableList,     // isRemoteSid with nothing listening where the list should be
};

struct ExitCase {
  const char* name;
  Cause cause;
  bool interruptAtTheEnd;  // the code comes after the ten-minute wait
  int code;
};

class WineExitCodeTest : public WineProgramTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(WineExitCodeTest, WindowsKeepsTheWholeCode) {
  const ExitCase& c = GetParam();
  platform_.addBeanShops(1);
  if (c.cause != Cause::NoShopFile && c.cause != Cause::UnreachableList) app_.write("shopid.txt", "101\r\n");
  if (c.cause == Cause::BrokenNotice) platform_.setNotice("not json");
  if (c.cause == Cause::UntrustedNotice) extraEnvironment_["SSL_CERT_FILE"] = "";
  // Nothing listens on port 1.
  const bool remote = c.cause == Cause::UnreachableList;
  if (remote) extraEnvironment_["MORVANE_SHOPLIST_URL"] = "https://127.0.0.1:1/publish/shopid.txt";
  const std::string cookie = c.cause == Cause::OnlyExpiredAccount ? expired_.cookie() : first_.cookie();
  app_.write("MorvaneConfig.ini", settingsText(cookie, "0", remote));

  testkit::Process program = start(/*probe=*/true);
  if (c.interruptAtTheEnd) {
    ASSERT_TRUE(program.waitForOutput(kTenMinuteLine, kStartAllowance)) << program.output();
    interrupt(program);
  }
  ASSERT_TRUE(program.waitForOutput("exit code ", kStartAllowance)) << program.output();
  EXPECT_EQ(probedCode(program.output()), c.code) << program.output();
  EXPECT_EQ(program.waitForExit(10s), 0);
}

INSTANTIATE_TEST_SUITE_P(Codes, WineExitCodeTest,
                         ::testing::Values(ExitCase{"NoShopFile", Cause::NoShopFile, true, 2},
                                           ExitCase{"NoValidAccount", Cause::OnlyExpiredAccount, true, 3},
                                           ExitCase{"BrokenNotice", Cause::BrokenNotice, false, 666},
                                           ExitCase{"UntrustedNotice", Cause::UntrustedNotice, false, 666},
                                           ExitCase{"NoPublishedList", Cause::UnreachableList, true, 999}),
                         [](const ::testing::TestParamInfo<ExitCase>& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace morvane
