// Workers and tasks that cannot start, on the real program with a system out
// of threads (a preloaded library fails thread starts): the failure reaches
// the console and the pushed report, and the next run walks what was left.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "records/progress_record.h"
#include "testkit/process.h"
#include "testkit/temp_dir.h"
#include "testkit/test_world.h"

namespace morvane {
namespace {

using namespace std::chrono_literals;

class WorkerFailureTest : public ::testing::Test {
 protected:
  WorkerFailureTest() {
    std::filesystem::create_symlink(MORVANE_BINARY, app_.path() / "morvane");
    app_.write("shopid.txt", platform_.addBeanShops(10));  // ten entries: midNum 5
    for (const auto& account : accounts_) platform_.addAccount(account);
  }

  // Runs the program to its ten-minute wait, ends it, and gives its output.
  std::string run(const std::string& concurrent, std::optional<int> threads) {
    std::map<std::string, std::string> env = platform_.environment();
    env.merge(pushes_.environment());
    env.merge(std::map<std::string, std::string>{{"PATH", "/usr/bin:/bin"},
                                                 {"JD_COOKIE", accounts_[0].cookie() + "&" + accounts_[1].cookie()},
                                                 {"openCardBean", "10"},
                                                 {"sleepNum", "0"},
                                                 {"memory", "true"},
                                                 {"Concurrent", concurrent},
                                                 {"PUSH_PLUS_TOKEN", "pptoken"}});
    if (threads) {
      env["LD_PRELOAD"] = MORVANE_THREAD_SHIM;
      env["MORVANE_TEST_THREADS"] = std::to_string(*threads);
    }
    testkit::Process program((app_.path() / "morvane").string(), app_.path().parent_path().string(), env);
    EXPECT_TRUE(program.waitForOutput("进程睡眠10分钟后自动退出", 60s)) << program.output();
    program.interrupt();
    EXPECT_EQ(program.waitForExit(20s), 0);
    return program.output();
  }

  // The content of the last report pushed to PushPlus.
  std::string pushedReport() {
    const auto requests = pushes_.tap().requests();
    if (requests.empty()) return "";
    return sandbox::Json::parse(requests.back().body).value("content", "");
  }

  records::Record record() const { return records::Record::parse(app_.read("log/memory.json")); }

  testkit::TempDir app_;
  testkit::TestPlatform platform_;
  testkit::TestPushServices pushes_;
  const std::vector<sandbox::PlatformAccount> accounts_ = {{"jd_a", "甲"}, {"jd_b", "乙"}};
};

TEST_F(WorkerFailureTest, AWorkerThatCannotStartIsReportedAndItsHalfIsWalkedNextTime) {
#ifdef MORVANE_SANITIZED
  GTEST_SKIP() << "a preloaded library does not mix with the sanitizers' runtime";
#endif
  const std::string stopped =
      "【Error】线程2在第【5】店铺出错并停止，余下的店铺本次未处理（开启 memory 时下次从这里继续）：无法启动：";
  const std::string output = run("false", 1);  // worker 1 starts, worker 2 cannot
  EXPECT_NE(output.find(stopped), std::string::npos) << output;
  EXPECT_NE(pushedReport().find(stopped), std::string::npos) << pushedReport();
  EXPECT_EQ(platform_.calls("bindWithVender").size(), 10u);  // shops 0 to 4, two accounts
  EXPECT_EQ(record().at("t1_startNum"), 4);
  EXPECT_EQ(record().at("t2_startNum"), 5);

  platform_.tap().clearRequests();
  const std::string second = run("false", std::nullopt);
  EXPECT_NE(second.find("已启用记忆功能 memory= True，线程1从第【4】店铺开始"), std::string::npos) << second;
  EXPECT_EQ(platform_.calls("bindWithVender").size(), 12u);  // shop 4 again, then shops 5 to 9
  EXPECT_EQ(record().at("jd_a"), 20 * 11);
}

TEST_F(WorkerFailureTest, TasksThatCannotStartStopTheirWorkerAtThatShop) {
#ifdef MORVANE_SANITIZED
  GTEST_SKIP() << "a preloaded library does not mix with the sanitizers' runtime";
#endif
  const std::string output = run("true", 2);  // both workers start, no task does
  for (const char* line : {"【Error】线程1在第【0】店铺出错并停止", "【Error】线程2在第【5】店铺出错并停止"}) {
    EXPECT_NE(output.find(line), std::string::npos) << output;
    EXPECT_NE(pushedReport().find(line), std::string::npos) << pushedReport();
  }
  EXPECT_NE(output.find("无法启动账号1的任务："), std::string::npos) << output;
  EXPECT_TRUE(platform_.calls("bindWithVender").empty());
}

}  // namespace
}  // namespace morvane
