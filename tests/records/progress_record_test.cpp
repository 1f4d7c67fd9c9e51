/*
 * Follows the progress record in log/memory.json through its life: its text form, its rewriting as
 * positions and joins come in, its totals when saving fails, and the choice at the next start
 * between resuming, starting afresh and having nothing left to do. ProgressRecordTest feeds
 * memoryFun and reads the file back, while ResumeTest writes a record by hand and asks isMemory
 * about it through decide(). Both use the run fixture's folder, settings and console, so tests
 * that loop put the file back in place and usually empty out_ for each round.
 */
#include "records/progress_record.h"

#include <gtest/gtest.h>

#include "testkit/full_disk.h"
#include "testkit/run_fixture.h"

namespace morvane::records {
namespace {

TEST(RecordFormatTest, FourBlankIndentInsertionOrderAsciiOnly) {
  EXPECT_EQ(formatRecord(Record::object()), "{}");
  Record record = Record::object();
  record["allShopidNum"] = 120;
  record["currUser1"] = "京东用户";
  record["t1_startNum"] = 7;
  record["😀pin"] = 30;
  EXPECT_EQ(formatRecord(record),
            "{\n"
            "    \"allShopidNum\": 120,\n"
            "    \"currUser1\": \"\\u4eac\\u4e1c\\u7528\\u6237\",\n"
            "    \"t1_startNum\": 7,\n"
            "    \"\\ud83d\\ude00pin\": 30\n"
            "}");
}

// Wraps memoryFun so that a test names just the values it is about. A position always reports 2
// accounts and 100 shops; a join passes zeros in those places, and they must not overwrite the
// counts already in the record.
class ProgressRecordTest : public testkit::RunFixture {
 protected:
  void position(std::size_t at, int worker, const std::string& pin) {
    record_.memoryFun(at, worker, RecordKind::Position, pin, 0, 2, 100);
  }
  void join(const std::string& pin, long long beans) { record_.memoryFun(0, 0, RecordKind::Join, pin, beans, 0, 0); }
  std::string file() const { return dir_.read("log/memory.json"); }
};

TEST_F(ProgressRecordTest, PositionsAndJoinsAreRewrittenWholeAtEveryCall) {
  settings_.memory = settings::Flag::True;
  position(40, 1, "pa");
  join("pa", 20);
  position(90, 2, "pb");
  join("pa", 15);
  // Keys stay where they were first entered: "pa" stands before "currUser2" because its first join
  // came between the two positions. Its beans add up to 20 + 15 = 35, and pa_ok counts the two
  // joins.
  EXPECT_EQ(file(),
            "{\n    \"allShopidNum\": 100,\n    \"currUser1\": \"pa\",\n    \"t1_startNum\": 40,\n"
            "    \"allUserCount\": 2,\n    \"pa\": 35,\n    \"pa_ok\": 2,\n    \"currUser2\": \"pb\",\n"
            "    \"t2_startNum\": 90\n}");
  EXPECT_EQ((*records::getMemory(values_))["pa"], 35);
}

TEST_F(ProgressRecordTest, TotalsStopAtTheLargestNumberInsteadOfWrappingRound) {
  // "pa" starts 7 below the largest 64-bit number, so 20 more would pass it by 13, and signed
  // overflow is undefined in C++. "pa_ok" is already at the limit and cannot take one more.
  dir_.write("log/memory.json", R"({"pa": 9223372036854775800, "pa_ok": 9223372036854775807})");
  // Takes up the totals in the file, so that the join adds to them.
  record_.isMemoryEnable();
  join("pa", 20);
  EXPECT_EQ((*records::getMemory(values_))["pa"], 9223372036854775807LL);
  EXPECT_EQ((*records::getMemory(values_))["pa_ok"], 9223372036854775807LL);
}

TEST_F(ProgressRecordTest, WithoutMemoryOnlyJoinsAreKept) {
  position(40, 1, "pa");
  // With memory unset a position still rewrites the file, but leaves no entry in it.
  EXPECT_EQ(file(), "{}");
  join("pa", 20);
  EXPECT_EQ(file(), "{\n    \"pa\": 20,\n    \"pa_ok\": 1\n}");
}

TEST_F(ProgressRecordTest, NoLogFolderMeansNoFileAndNoComplaint) {
  // A missing folder is a case of its own: unlike the failed saves of the next test, it prints
  // nothing.
  std::filesystem::remove_all(dir_.path() / "log");
  join("pa", 20);
  EXPECT_FALSE(dir_.exists("log/memory.json"));
  EXPECT_EQ(printed(), "");
}

// A resumed record whose file can no longer be saved: one line says why, and
// the totals are the run's own (the resumed ones plus its joins), never the
// file's.
TEST_F(ProgressRecordTest, ARecordThatCannotBeSavedIsSaidOnceAndTotalsComeFromMemory) {
  enum class Way { FolderInItsPlace, FullDisk };
  for (const Way way : {Way::FolderInItsPlace, Way::FullDisk}) {
    // Clears what the round before left, which may be a folder with something in it; a plain
    // remove would fail on that.
    std::filesystem::remove_all(dir_.path() / "log/memory.json");
    dir_.write("log/memory.json", R"({"pa": 40, "pa_ok": 2})");
    record_.isMemoryEnable();
    position(0, 1, "pa");  // saved: without memory a position only rewrites
    out_.str("");
    if (way == Way::FolderInItsPlace) {
      std::filesystem::remove(dir_.path() / "log/memory.json");
      // The entry inside keeps the folder from being removed like an empty one, so the path stays
      // blocked for both joins.
      std::filesystem::create_directories(dir_.path() / "log/memory.json/x");
      join("pa", 20);
      join("pa", 5);
    } else {
      // The disk is full only while this object lives, so both joins have to stand in its scope.
      const testkit::FullDisk full(8);
      join("pa", 20);
      join("pa", 5);
    }
    EXPECT_EQ(printed().find("进度记录 log/memory.json 无法保存："), 0u) << static_cast<int>(way) << printed();
    EXPECT_EQ(printed().find('\n'), printed().size() - 1) << printed();  // one line for both
    const ProgressRecord::Totals totals = record_.totals();
    // The record is dereferenced below, so the test must stop if there is none.
    ASSERT_TRUE(totals.record);
    // 40 resumed + 20 + 5 = 65, and 2 + 2 joins = 4. Neither number ever reached the disk.
    EXPECT_EQ((*totals.record)["pa"], 65);
    EXPECT_EQ((*totals.record)["pa_ok"], 4);
    EXPECT_FALSE(totals.unsaved.empty());
  }
  // Once a rewrite succeeds again, the file is what the totals read.
  std::filesystem::remove_all(dir_.path() / "log/memory.json");
  // The path is free and the disk has room again. The rewrite saves the whole record and not just
  // this join, so the total is 65 + 1 = 66 and the joins that could not be saved earlier are not
  // lost.
  join("pa", 1);
  EXPECT_EQ(record_.totals().unsaved, "");
  EXPECT_EQ((*record_.totals().record)["pa"], 66);
}

// Every test here starts with memory on; the one about running without it switches it off again.
class ResumeTest : public testkit::RunFixture {
 protected:
  ResumeTest() { settings_.memory = settings::Flag::True; }

  // A record left by a run over `shops` shops and the accounts pa and pb.
  void leaveRecord(long long shops, long long t1, long long t2, const std::string& user1 = "pa",
                   const std::string& user2 = "pb", long long accounts = 2) {
    Record record = Record::object();
    record["allShopidNum"] = shops;
    record["currUser1"] = user1;
    record["t1_startNum"] = t1;
    record["allUserCount"] = accounts;
    record["currUser2"] = user2;
    record["t2_startNum"] = t2;
    record["pa"] = 40;
    record["pa_ok"] = 2;
    dir_.write("log/memory.json", formatRecord(record));
    // The summary lies beside the record so that a test can see whether both were deleted
    // together.
    dir_.write("log/入会汇总.txt", "summary\n");
  }
  // Asks for the decision on 100 shops split between two workers, the first from 0 up to but not
  // including 50, the second from 50 up to but not including 100. {0, 50} is therefore the answer
  // whenever no saved position is used. The pair cannot tell why, so the kind is kept in kind_.
  std::pair<std::size_t, std::size_t> decide(std::vector<std::string> pins = {"pa", "pb"}) {
    const ResumeDecision decision = record_.isMemory(clock_, 0, 50, 50, 100, pins);
    kind_ = decision.kind;
    return {decision.startNum1, decision.startNum2};
  }
  ResumeDecision::Kind kind_ = ResumeDecision::Kind::Afresh;
};

TEST_F(ResumeTest, AnInterruptedRunResumesAtItsSavedPositionsWithItsTotals) {
  leaveRecord(100, 7, 60);
  EXPECT_EQ(decide(), (std::pair<std::size_t, std::size_t>{7, 60}));
  EXPECT_EQ(kind_, ResumeDecision::Kind::Resume);
  EXPECT_EQ(
      printed(),
      "已启用记忆功能 memory= True，线程1从第【7】店铺开始\n已启用记忆功能 memory= True，线程2从第【60】店铺开始\n");
  // The join returns the account's new total, 40 + 10 = 50, which shows that the decision also
  // loaded the saved totals and not just the positions.
  EXPECT_EQ(record_.memoryFun(0, 0, RecordKind::Join, "pa", 10, 0, 0), 50);
  EXPECT_EQ((*records::getMemory(values_))["pa"], 50);
  EXPECT_EQ((*records::getMemory(values_))["pa_ok"], 3);
}

TEST_F(ResumeTest, ASavedPositionZeroStaysSilent) {
  // Zero is where worker 1 starts anyway, so there is nothing to announce for it; worker 2 still
  // resumes and says so.
  leaveRecord(100, 0, 60);
  EXPECT_EQ(decide(), (std::pair<std::size_t, std::size_t>{0, 60}));
  EXPECT_EQ(printed(), "已启用记忆功能 memory= True，线程2从第【60】店铺开始\n");
}

TEST_F(ResumeTest, AChangedListOrAccountSetDiscardsTheRecord) {
  struct Case {
    long long shops;
    std::string user1, user2;
    long long accounts;
    std::vector<std::string> pins;
    std::string printed;
    bool reported;
  };
  const std::string changed = "通知：检测到您配置的CK有变更，本次记忆功能不生效。\n";
  // The current run has 100 shops and two accounts. The first row differs in the shops, the second
  // in the number of accounts. In the third the numbers agree, but "pb" is no longer among the
  // accounts.
  const Case cases[] = {
      {101, "pa", "pb", 2, {"pa", "pb"}, "通知：检测到shopid有更新，本次记忆功能不生效。\n", true},
      {100, "pa", "pb", 3, {"pa", "pb"}, changed, true},
      {100, "pa", "pb", 2, {"pa", "pc"}, changed, false},  // printed, not reported
  };
  for (const Case& c : cases) {
    out_.str("");
    // Written anew in each round, since discarding deletes both files.
    leaveRecord(c.shops, 7, 60, c.user1, c.user2, c.accounts);
    EXPECT_EQ(decide(c.pins), (std::pair<std::size_t, std::size_t>{0, 50}));
    EXPECT_EQ(printed(), c.printed);
    EXPECT_FALSE(dir_.exists("log/memory.json"));
    EXPECT_FALSE(dir_.exists("log/入会汇总.txt"));
  }
  // The report gathers over all rounds and is not emptied with out_, so it holds two lines for
  // three printed ones.
  EXPECT_EQ(console_.report(),
            "\n通知：检测到shopid有更新，本次记忆功能不生效。\n通知：检测到您配置的CK有变更，本次记忆功能不生效。");
}

TEST_F(ResumeTest, AReplacedAccountDiscardsTheRecordEvenWhenBothWorkersNamedTheSameOne) {
  struct Case {
    std::string user1, user2;
    long long accounts;
    std::vector<std::string> pins;
    bool resumes;
  };
  // Two things must hold to resume: the number of accounts is the same, and each account named by
  // a worker is still among the current ones, in any place. When both workers named the same
  // account, the record says nothing of the others: in the second row only "pa" can be checked.
  const Case cases[] = {
      {"pa", "pa", 1, {"pz"}, false},        // [pa] → [pz]
      {"pa", "pa", 2, {"pa", "pz"}, true},   // pa is still there
      {"pb", "pb", 2, {"pa", "pz"}, false},  // [pa, pb] → [pa, pz]
      {"pa", "pb", 2, {"pb", "pa"}, true},   // the same accounts in another order
  };
  for (const Case& c : cases) {
    out_.str("");
    leaveRecord(100, 7, 60, c.user1, c.user2, c.accounts);
    const auto expected =
        c.resumes ? std::pair<std::size_t, std::size_t>{7, 60} : std::pair<std::size_t, std::size_t>{0, 50};
    EXPECT_EQ(decide(c.pins), expected) << c.user1 << c.user2;
    EXPECT_EQ(printed().find("通知：检测到您配置的CK有变更") != std::string::npos, !c.resumes) << printed();
  }
}

TEST_F(ResumeTest, AnUnusableRecordGivesDefaultsAndDeletesNothing) {
  Record singleEntry = Record::object();  // a one-entry run never records worker 2
  singleEntry["allShopidNum"] = 100;
  singleEntry["currUser1"] = "pa";
  singleEntry["t1_startNum"] = 0;
  singleEntry["allUserCount"] = 2;
  // Both texts are sound JSON that merely lacks entries needed to resume. Such a file stays where
  // it is and no line is printed, unlike the damaged ones in the next test.
  for (const std::string& content : {std::string("{}"), formatRecord(singleEntry)}) {
    dir_.write("log/memory.json", content);
    EXPECT_EQ(decide(), (std::pair<std::size_t, std::size_t>{0, 50}));
    EXPECT_TRUE(dir_.exists("log/memory.json"));
  }
  EXPECT_EQ(printed(), "");
}

TEST_F(ResumeTest, AFileThatIsNoUsableRecordIsKeptAsideWithALineAndTheRunStartsAfresh) {
  // 100000 nested arrays would exhaust the stack of a parser that calls itself for each level, so
  // the depth has to be limited before that.
  const std::string deep = R"({"allShopidNum": 100, "currUser1": "pa", "t1_startNum": 7, "x": )" +
                           std::string(100000, '[') + std::string(100000, ']') + "}";
  // Gives a good record with one entry changed. The key is searched together with its colon, so
  // "pa" as the value of currUser1 is not hit. The old entry ends at the next comma or brace,
  // which works because no value in the text holds either: for "t1_startNum": -1 the part
  // "t1_startNum": 7 is swapped out.
  const auto record = [](const std::string& changed) {
    std::string text =
        R"({"allShopidNum": 100, "currUser1": "pa", "t1_startNum": 7, "allUserCount": 2, "currUser2": "pb", )"
        R"("t2_startNum": 60, "pa": 40, "pa_ok": 2})";
    const auto colon = text.find(changed.substr(0, changed.find(':') + 1));
    text.replace(colon, text.find_first_of(",}", colon) - colon, changed);
    return text;
  };
  struct Case {
    std::string content;
    std::string why;
  };
  // The three positions lie just outside the workers' ranges: 49 and 100 for the second, 50 for
  // the first. 2.0 is refused although it equals a whole number. The text that begins with a zero
  // byte needs its length given, or it would end there. The last one is valid JSON behind 100 MiB
  // of blanks and is refused for its size alone.
  const Case cases[] = {
      {"not json", "不是 JSON 对象"},
      {std::string("\x00\xff\xfe{\"pa\": 4", 12), "不是 JSON 对象"},
      {"[1, 2]", "不是 JSON 对象"},
      {record(R"("pa": "\xff")"), "不是 JSON 对象"},  // a stray byte that is no UTF-8
      {record(R"("allUserCount": 2.0)"), "allUserCount 不是非负整数：2.0"},
      {record(R"("pa": "70")"), "pa 不是非负整数：\"70\""},
      {record(R"("currUser2": 5)"), "currUser2 不是文本"},
      {record(R"("t1_startNum": -1)"), "t1_startNum 不是非负整数：-1"},
      {record(R"("t2_startNum": 100)"), "位置超出本线程的范围"},
      {record(R"("t2_startNum": 49)"), "位置超出本线程的范围"},
      {record(R"("t1_startNum": 50)"), "位置超出本线程的范围"},
      {deep, "嵌套过深"},
      {std::string(std::size_t{100} << 20, ' ') + "{}", "文件超过 16 MiB"},
  };
  for (const Case& c : cases) {
    out_.str("");
    dir_.write("log/memory.json", c.content);
    EXPECT_EQ(decide(), (std::pair<std::size_t, std::size_t>{0, 50})) << c.why;
    EXPECT_FALSE(dir_.exists("log/memory.json"));
    std::vector<std::filesystem::path> kept;
    // The end of the new name is not known beforehand, so the folder is searched for its
    // beginning.
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path() / "log")) {
      if (entry.path().filename().string().starts_with("memory.json.damaged-")) kept.push_back(entry.path());
    }
    ASSERT_EQ(kept.size(), 1u) << c.why;
    EXPECT_EQ(printed(), "log/memory.json 不是有效的进度记录（" + c.why + "），已另存为 log/" +
                             kept[0].filename().string() + "，本次从头开始\n");
    EXPECT_EQ(std::filesystem::file_size(kept[0]), c.content.size());  // nothing lost
    // Without this the next round would count two files.
    std::filesystem::remove(kept[0]);
  }
  // The same object must still be able to record after all these refusals: the position goes into
  // a new file.
  record_.memoryFun(3, 1, RecordKind::Position, "pa", 0, 2, 100);
  EXPECT_EQ((*records::getMemory(values_))["t1_startNum"], 3);
}

TEST_F(ResumeTest, TwoUnusableRecordsInOneSecondAreBothKept) {
  dir_.write("log/memory.json", "torn 1");
  decide();
  // Nothing moves the time on between the two decisions, so a name made of the second alone would
  // be taken already and the first file would be lost.
  dir_.write("log/memory.json", "torn 2");
  decide();
  std::size_t kept = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path() / "log")) {
    kept += entry.path().filename().string().starts_with("memory.json.damaged-") ? 1 : 0;
  }
  EXPECT_EQ(kept, 2u);
}

TEST_F(ResumeTest, WithoutMemoryTheRecordAndSummaryAreDeleted) {
  settings_.memory = settings::Flag::Unset;
  // The same record would be resumed at 7 and 60 with memory on, so it is the setting alone that
  // deletes it.
  leaveRecord(100, 7, 60);
  EXPECT_EQ(decide(), (std::pair<std::size_t, std::size_t>{0, 50}));
  EXPECT_FALSE(dir_.exists("log/memory.json"));
  EXPECT_FALSE(dir_.exists("log/入会汇总.txt"));
}

TEST_F(ResumeTest, AFinishedRunIsAllDoneAndKeepsItsRecord) {
  // 49 and 99 are the last shops of the two ranges, so neither worker has any left.
  leaveRecord(100, 49, 99);
  EXPECT_EQ(decide(), (std::pair<std::size_t, std::size_t>{0, 50}));
  // The starts returned are the same {0, 50} as for a run from the beginning; only the kind tells
  // a caller not to begin again.
  EXPECT_EQ(kind_, ResumeDecision::Kind::AllDone);
  EXPECT_EQ(printed(), "");
  EXPECT_TRUE(dir_.exists("log/memory.json"));
}

}  // namespace
}  // namespace morvane::records
