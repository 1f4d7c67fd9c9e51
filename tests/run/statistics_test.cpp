/*
 * Checks the closing statistics, which take each account's beans and joins from the saved record
 * and add up a total. The state of log/memory.json decides the outcome: a missing file prints
 * nothing, an unreadable or empty one gives zero lines, and one that could not be replaced makes
 * the run's own joins the source. Expected texts are compared as a whole where possible, for the
 * console and the report.
 */
#include "run/statistics.h"

#include <gtest/gtest.h>

#include "testkit/run_fixture.h"

namespace morvane::run {
namespace {

class StatisticsTest : public testkit::RunFixture {
 protected:
  const std::vector<platform::Account> accounts_ = {
      {"pt_key=a;pt_pin=pa;", "甲", "pa"}, {"pt_key=b;pt_pin=pb;", "乙", "pb"}, {"pt_key=c;pt_pin=pc;", "丙", "pc"}};
  // Computed when the fixture is built, so the clock must not move before printStatistics prints
  // its own heading.
  const std::string heading_ = "\n###【本次统计 " + console::nowtime(clock_) + "】###\n\n";
};

TEST_F(StatisticsTest, CountsOnlyAccountsWithBothTotals) {
  dir_.write("log/memory.json",
             "{\n    \"allShopidNum\": 3,\n    \"pa\": 30,\n    \"pa_ok\": 2,\n    \"pb\": 15,\n    \"pc_ok\": 1\n}");
  printStatistics(context_, accounts_);
  // Account pb has beans without a join count and pc a count without beans, so both show zeros and
  // the 15 stays out of the total, which is 30 and not 45.
  EXPECT_EQ(printed(), heading_ +
                           "账号1:【甲】\n\t└成功入会【2】个，收获【30】京豆\n"
                           "账号2:【乙】\n\t└成功入会【0】个，收获【0】京豆\n"
                           "账号3:【丙】\n\t└成功入会【0】个，收获【0】京豆\n"
                           "\n本次总累计获得：30 京豆\n");
  // The report carries the same text with one newline more in front and one fewer at the end.
  EXPECT_EQ(console_.report(), "\n" + printed().substr(0, printed().size() - 1));
}

TEST_F(StatisticsTest, AnUnreadableOrEmptyRecordGivesZeroLines) {
  for (const char* content : {"{ torn", "{}", "[1, 2]", ""}) {
    out_.str("");
    dir_.write("log/memory.json", content);
    printStatistics(context_, accounts_);
    EXPECT_EQ(printed(), heading_ +
                             "账号1:【甲】\n\t└成功入会【0】个，收获【0】京豆\n"
                             "账号2:【乙】\n\t└成功入会【0】个，收获【0】京豆\n"
                             "账号3:【丙】\n\t└成功入会【0】个，收获【0】京豆\n"
                             "\n本次总累计获得：0 京豆\n")
        << content;
  }
}

TEST_F(StatisticsTest, TheSumOfHugeTotalsStopsAtTheLargestNumber) {
  // The first number is the largest signed 64-bit value. The second is the largest unsigned one,
  // which would read as -1 if forced into a signed type, and the sum must stop at the first
  // instead of wrapping.
  dir_.write("log/memory.json", R"({"pa": 9223372036854775807, "pa_ok": 1, "pb": 18446744073709551615, "pb_ok": 1})");
  printStatistics(context_, accounts_);
  EXPECT_NE(printed().find("本次总累计获得：9223372036854775807 京豆"), std::string::npos) << printed();
  EXPECT_EQ(printed().find("-1"), std::string::npos) << printed();
}

// memory off: the old record should go, but its name is a folder that
// cannot be removed. The removal says so, and the statistics are the run's.
TEST_F(StatisticsTest, ARecordThatCouldNotBeReplacedCountsThisRunsJoinsWithALine) {
  // The folder is given something inside because a plain remove would succeed on an empty one.
  std::filesystem::create_directories(dir_.path() / "log/memory.json/old");
  record_.isMemory(clock_, 0, 1, 1, 2, {"pa", "pb", "pc"});
  EXPECT_NE(printed().find("进度记录 log/memory.json 无法保存：无法删除 log/memory.json："), std::string::npos)
      << printed();
  // The join is recorded after the failed removal and has to survive in the run's own record, as
  // the file cannot take it.
  record_.memoryFun(0, 0, records::RecordKind::Join, "pb", 15, 0, 0);
  out_.str("");
  printStatistics(context_, accounts_);
  const std::string text = printed();
  ASSERT_EQ(text.find(heading_ + "进度记录未能保存（"), 0u) << text;
  // The reason inside the brackets depends on the system, so the comparison resumes behind it.
  const auto rest = text.find("），以下统计来自本次运行中的记录\n");
  ASSERT_NE(rest, std::string::npos) << text;
  EXPECT_EQ(text.substr(rest),
            "），以下统计来自本次运行中的记录\n"
            "账号1:【甲】\n\t└成功入会【0】个，收获【0】京豆\n"
            "账号2:【乙】\n\t└成功入会【1】个，收获【15】京豆\n"
            "账号3:【丙】\n\t└成功入会【0】个，收获【0】京豆\n"
            "\n本次总累计获得：15 京豆\n");
}

// A missing file differs from an empty one: not even the heading appears, and the report stays
// empty too.
TEST_F(StatisticsTest, NoRecordFileMeansNoLinesAtAll) {
  printStatistics(context_, accounts_);
  EXPECT_EQ(printed(), "");
  EXPECT_EQ(console_.report(), "");
}

}  // namespace
}  // namespace morvane::run
