// A run killed in the middle of its walk and started again: it resumes at
// the saved positions and its statistics include the killed run's joins.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "records/progress_record.h"
#include "testkit/process.h"
#include "testkit/temp_dir.h"
#include "testkit/test_world.h"

namespace morvane {
namespace {

using namespace std::chrono_literals;

constexpr char kTenMinuteLine[] = "进程睡眠10分钟后自动退出";

class ResumeRunTest : public ::testing::Test {
 protected:
  ResumeRunTest() {
    std::filesystem::create_symlink(MORVANE_BINARY, app_.path() / "morvane");
    std::string cookies;
    for (const auto& account : accounts_) {
      platform_.addAccount(account);
      cookies += account.cookie() + "&";
    }
    app_.write("shopid.txt", platform_.addBeanShops(10));  // ten entries: midNum 5
    app_.write("MorvaneConfig.ini", "[main]\nJD_COOKIE = " + cookies +
                                        "\nopenCardBean = 10\nsleepNum = 0.1\nrecord = true\nonlyRecord = false\n"
                                        "memory = true\nprintlog = true\nisRemoteSid = false\nTG_BOT_TOKEN =\n"
                                        "TG_USER_ID =\nPUSH_PLUS_TOKEN =\nTG_PROXY_IP =\nTG_PROXY_PORT =\n"
                                        "TG_API_HOST =\nQYWX_AM =\nConcurrent = false\nBARK =\n");
  }

  testkit::Process start() {
    std::map<std::string, std::string> env = platform_.environment();
    env["PATH"] = "/usr/bin:/bin";
    return testkit::Process((app_.path() / "morvane").string(), app_.path().parent_path().string(), env);
  }

  records::Record record() const { return records::Record::parse(app_.read("log/memory.json")); }

  static long long beansOf(const records::Record& record) {
    long long total = 0;
    for (const char* pin : {"jd_a", "jd_b", "jd_c"}) total += record.value(pin, 0LL);
    return total;
  }

  testkit::TestPlatform platform_;
  const std::vector<sandbox::PlatformAccount> accounts_ = {{"jd_a", "甲"}, {"jd_b", "乙"}, {"jd_c", "丙"}};
  testkit::TempDir app_;
};

TEST_F(ResumeRunTest, AKilledRunResumesWhereItStoppedAndCountsItsEarlierJoins) {
  {
    testkit::Process first = start();
    ASSERT_TRUE(first.waitForOutput("账号3:【丙】累计获得：40 京豆", 60s)) << first.output();
    first.kill();
    first.waitForExit(10s);
  }
  const records::Record saved = record();  // never torn, whatever the moment of the kill
  const long long t1 = saved.at("t1_startNum");
  const long long t2 = saved.at("t2_startNum");
  const long long earlierBeans = beansOf(saved);
  ASSERT_GT(earlierBeans, 0);
  platform_.tap().clearRequests();

  testkit::Process second = start();
  ASSERT_TRUE(second.waitForOutput(kTenMinuteLine, 120s)) << second.output();
  const std::string output = second.output();
  if (t1 != 0) {
    EXPECT_NE(output.find("已启用记忆功能 memory= True，线程1从第【" + std::to_string(t1) + "】店铺开始"),
              std::string::npos)
        << output;
  }
  EXPECT_NE(output.find("已启用记忆功能 memory= True，线程2从第【" + std::to_string(t2) + "】店铺开始"),
            std::string::npos)
      << output;
  // The second run joins only from the saved positions on: each worker
  // handles its saved shop again, then the rest of its half.
  const long long laterJoins = static_cast<long long>(platform_.calls("bindWithVender").size());
  EXPECT_EQ(laterJoins, 3 * ((5 - t1) + (10 - t2)));
  const long long expectedTotal = earlierBeans + 20 * laterJoins;
  EXPECT_EQ(beansOf(record()), expectedTotal);
  EXPECT_NE(output.find("本次总累计获得：" + std::to_string(expectedTotal) + " 京豆"), std::string::npos) << output;
  second.interrupt();
  EXPECT_EQ(second.waitForExit(20s), 0);

  // A third run finds both halves done and asks; without an answer it ends
  // through the delayed exit with code 3.
  testkit::Process third = start();
  ASSERT_TRUE(third.waitForOutput(kTenMinuteLine, 60s)) << third.output();
  EXPECT_NE(third.output().find("上次已完成所有shopid，"), std::string::npos) << third.output();
  third.interrupt();
  EXPECT_EQ(third.waitForExit(20s), 3);
}

TEST_F(ResumeRunTest, AnInterruptDuringTheWalkGoesOnToTheReportWhileTheWorkersWalk) {
  testkit::Process program = start();
  ASSERT_TRUE(program.waitForOutput("累计获得", 60s)) << program.output();
  program.interrupt();
  ASSERT_TRUE(program.waitForOutput(kTenMinuteLine, 30s)) << program.output();
  const std::string output = program.output();
  EXPECT_NE(output.find("###【本次统计 "), std::string::npos) << output;
  EXPECT_EQ(output.find("【当前进度: 100.0%】"), std::string::npos);  // the closing progress lines are skipped
  // The workers go on joining while the program waits to end.
  const std::size_t joinsAtReport = platform_.calls("bindWithVender").size();
  std::this_thread::sleep_for(1500ms);
  EXPECT_GT(platform_.calls("bindWithVender").size(), joinsAtReport);
  program.interrupt();
  EXPECT_EQ(program.waitForExit(20s), 0);
  EXPECT_NO_THROW(record());  // ended between two rewrites: still a whole record
}

}  // namespace
}  // namespace morvane
