/*
 * Exercises a run from its plan to its exit: how the shop list is split between two workers, what
 * a saved record of a finished run leads to, and what a whole start() prints. The fixtures share
 * settings, a working folder, console streams and a sandbox platform, so each test prepares files
 * and settings first and calls the code afterwards. Runs end through an exit request, which
 * expectExit hands back so that its code, kind and wait can be checked.
 */
#include "run/run_driver.h"

#include <gtest/gtest.h>

#include "run/banner.h"
#include "testkit/run_fixture.h"

namespace morvane::run {
namespace {

// The middle is entries / 2 rounded down, so 3 entries give worker 1 the range [0, 1) and worker 2
// the range [1, 3). Ends come from the list while starts are passed in: 100 entries resumed at 7
// and 60 give [7, 50) and [60, 100). With one entry the first half would be empty, so a single
// worker takes it without another thread.
TEST(WalkPlanTest, HalvesAtMidNumAndWalksAOneEntryListOnTheMainThread) {
  struct Case {
    std::size_t entries, start1, start2;
    std::vector<WorkerRange> workers;
    bool onMainThread;
  };
  const Case cases[] = {
      {3, 0, 1, {{1, 0, 1}, {2, 1, 3}}, false},  // 1, 2, "" after de-duplication
      {2, 0, 1, {{1, 0, 1}, {2, 1, 2}}, false},
      {100, 7, 60, {{1, 7, 50}, {2, 60, 100}}, false},  // resumed positions
      {1, 0, 0, {{1, 0, 1}}, true},
  };
  for (const Case& c : cases) {
    const WalkPlan plan = planWalk(c.entries, c.start1, c.start2);
    EXPECT_EQ(plan.workers, c.workers) << c.entries;
    EXPECT_EQ(plan.onMainThread, c.onMainThread) << c.entries;
  }
}

// A previous run that had finished both halves of 100 shops.
class AllDonePromptTest : public testkit::RunFixture {
 protected:
  AllDonePromptTest() { settings_.memory = settings::Flag::True; }
  // Positions are zero-based, so 49 and 99 are the last entries of the halves [0, 50) and [50,
  // 100) that decide() passes in. The numbers here and in decide() have to change together.
  void leaveFinishedRecord() {
    dir_.write("log/memory.json", R"({"allShopidNum": 100, "currUser1": "pa", "t1_startNum": 49, "allUserCount": 2, )"
                                  R"("currUser2": "pb", "t2_startNum": 99, "pa": 40, "pa_ok": 2})");
  }
  std::pair<std::size_t, std::size_t> decide() { return resumePositions(context_, 50, 100, {"pa", "pb"}); }
};

TEST_F(AllDonePromptTest, TakesItsAnswers) {
  const std::string prompt = "\n上次已完成所有shopid，\n\nPs:您可以关注公众号或TG频道获取最新shopid。\n";
  struct Case {
    std::string input;
    std::optional<console::ExitRequest> exit;
    const char* reply;
  };
  const Case cases[] = {
      {"1\n", std::nullopt, "Ok,那就重新跑一次~\n"},
      {" 1 \n", std::nullopt, "Ok,那就重新跑一次~\n"},
      {"0\n", console::ExitRequest{0, console::ExitKind::Direct, 10}, "Ok,已退出~\n"},
      {"2\n", console::ExitRequest{3, console::ExitKind::Delayed, 600}, ""},
      {"yes\n", console::ExitRequest{3, console::ExitKind::Delayed, 600}, ""},
      {"", console::ExitRequest{3, console::ExitKind::Delayed, 600}, ""},  // closed input
  };
  for (const Case& c : cases) {
    leaveFinishedRecord();
    out_.str("");
    // str() replaces the text but leaves the end-of-file or failure state of the previous read in
    // place, so without clear() the next answer could not be read.
    in_.clear();
    in_.str(c.input);
    if (c.exit) {
      const auto exit = expectExit([&] { decide(); });
      EXPECT_EQ(exit.code, c.exit->code) << c.input;
      EXPECT_EQ(exit.kind, c.exit->kind) << c.input;
      EXPECT_EQ(exit.waitSeconds, c.exit->waitSeconds) << c.input;
      EXPECT_TRUE(dir_.exists("log/memory.json"));
    } else {
      // Answer 1 drops the old record and returns the two fresh starts, 0 and the middle 50. The
      // exits above leave the file where it is.
      EXPECT_EQ(decide(), (std::pair<std::size_t, std::size_t>{0, 50}));
      EXPECT_FALSE(dir_.exists("log/memory.json"));
    }
    EXPECT_EQ(printed().rfind(prompt, 0), 0u) << printed();
    const std::string question = "请输入 0 或 1\n0 : 退出。\n1 : 重新跑一次，以防有漏\n正在等待您的选择：";
    // All that follows the question must equal the reply, so an answer other than 0 or 1, or
    // closed input, prints nothing more before the exit with code 3.
    EXPECT_EQ(printed().substr(printed().find(question) + question.size()), c.reply) << c.input;
  }
}

class RunDriverTest : public testkit::RunFixture {
 protected:
  // The account is both registered on the platform and placed in JD_COOKIE, because the run
  // reports configured accounts and valid accounts separately.
  RunDriverTest() {
    const sandbox::PlatformAccount account{"jd_alpha", "阿尔法"};
    platform_.addAccount(account);
    settings_.JD_COOKIE = account.cookie();
  }
};

// True when every piece stands in `text`, in this order.
bool inOrder(const std::string& text, const std::vector<std::string>& pieces) {
  // The search resumes behind the previous match, so pieces cannot overlap: "ab" followed by "b"
  // is not found in the text "ab".
  std::size_t at = 0;
  for (const std::string& piece : pieces) {
    at = text.find(piece, at);
    if (at == std::string::npos) return false;
    at += piece.size();
  }
  return true;
}

TEST_F(RunDriverTest, AFullRunReportsTheListAndEndsThroughTheDelayedExit) {
  // The final newline adds an empty entry: 1, 2, 2, "" becomes 1, 2, "" after de-duplication, and
  // that length minus one is the 2 printed below.
  dir_.write("shopid.txt", "1\n2\n2\n");
  const auto exit = expectExit([&] { start(context_); });
  EXPECT_EQ(exit.code, 0);
  EXPECT_EQ(exit.kind, console::ExitKind::Delayed);
  const std::string banner = scriptHeader(settings::kVersion);
  EXPECT_TRUE(inOrder(
      printed(), {banner + "\n公告来自 " + platform_.noticeUrl() +
                      "\n欢迎使用 Morvane！\n从本地shopid.txt获取shopid\n获取到店铺数量: 2\n您已设置入会条件：10 京豆\n"
                      "获取账号...\n您已配置1个账号\n共1个有效账号\n当前模式: 双线程，单账号运行\n",
                  "线程1【当前进度: 100.0%】\n\n", "线程2【当前进度: 100.0%】\n\n",
                  "\n------- 入会总耗时 : ", std::string(30, '*') + "\n" + banner + "\n" + closingRemarks() + "\n"}))
      << printed();
  // In the report the threshold line is followed directly by the account count, while the console
  // text above has the 获取账号... line between them.
  EXPECT_TRUE(
      inOrder(console_.report(),
              {"\n欢迎使用 Morvane！\n从本地shopid.txt获取shopid\n获取到店铺数量: 2\n您已设置入会条件：10 京豆\n"
               "您已配置1个账号\n共1个有效账号\n当前模式: 双线程，单账号运行",
               "\n\n------- 入会总耗时 : "}))
      << console_.report();
}

TEST_F(RunDriverTest, CountsShowLengthMinusOne) {
  struct Case {
    std::string file;
    const char* countLine;
  };
  // "\n" splits into two empty entries that collapse into one, so it shows 0 just as the single
  // entry "7" does.
  const Case cases[] = {{"1000\n2000", "获取到店铺数量: 1"}, {"\n", "获取到店铺数量: 0"}, {"7", "获取到店铺数量: 0"}};
  for (const Case& c : cases) {
    out_.str("");
    dir_.write("shopid.txt", c.file);
    expectExit([&] { start(context_); });
    EXPECT_NE(printed().find(std::string("\n") + c.countLine + "\n"), std::string::npos) << printed();
  }
}

TEST_F(RunDriverTest, AnEmptyShopFileStopsBeforeTheCountWithCodeTwo) {
  dir_.write("shopid.txt", "");
  const auto exit = expectExit([&] { start(context_); });
  EXPECT_EQ(exit.code, 2);
  EXPECT_EQ(printed().find("获取到店铺数量"), std::string::npos);
}

TEST_F(RunDriverTest, ARecordFileLeftFromEarlierBringsTheStatistics) {
  settings_.memory = settings::Flag::True;
  dir_.write("shopid.txt", "1\n2\n");
  // An empty object is enough to bring the statistics. No shop is set up on the platform, so
  // nothing is joined and the total stays 0.
  dir_.write("log/memory.json", "{}");
  expectExit([&] { start(context_); });
  EXPECT_NE(printed().find("\n###【本次统计 "), std::string::npos);
  EXPECT_NE(printed().find("\n本次总累计获得：0 京豆\n"), std::string::npos);
}

TEST_F(RunDriverTest, TheRemoteSwitchAnnouncesItself) {
  settings_.isRemoteSid = settings::Flag::True;
  expectExit([&] { start(context_); });
  EXPECT_NE(printed().find("\n已启用远程获取shopid\n远程 shopid 列表来自 " + platform_.shopListUrl() +
                           "\n获取到店铺数量: 0\n"),
            std::string::npos);
}

}  // namespace
}  // namespace morvane::run
