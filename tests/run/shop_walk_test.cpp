#include "run/shop_walk.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "testkit/run_fixture.h"
#include "text/percent.h"

namespace morvane::run {
namespace {

using sandbox::beanRule;
using sandbox::Json;

class ShopWalkTest : public testkit::RunFixture {
 protected:
  ShopWalkTest() {
    settings_.record = settings::Flag::True;
    settings_.printlog = settings::Flag::False;
    for (const auto& account : platformAccounts_) {
      platform_.addAccount(account);
      // The walk receives finished accounts, so JD_COOKIE plays no part here. The nickname appears
      // in printed lines and file names, while the pin is the key in the record.
      accounts_.push_back({account.cookie(), *account.nickname, account.pin});
    }
  }

  // One shop, S1 with vendor 7001, giving 20 beans through activity 9001.
  sandbox::PlatformShop shop() const {
    sandbox::PlatformShop s = sandbox::shopWith("S1", "7001");
    s.rules = Json::array({beanRule(20, 9001)});
    return s;
  }
  // Duplicates are not removed, so the text fixes the number of entries: "S1" is one, "\n" is two
  // empty ones and "" is one. The walk covers the positions from `from` up to the end of the list,
  // on the calling thread.
  void walk(const std::string& shops, int worker = 1, std::size_t from = 0) {
    const ShopList list = ShopList::fromLines(shops);
    OpenVipCrad(context_, from, list.size(), list, accounts_, worker);
  }
  std::size_t count(const std::string& piece) const {
    std::size_t n = 0;
    const std::string text = printed();
    // Advancing by one character also counts overlapping matches, so "aa" occurs twice in "aaa".
    for (auto at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
  }
  std::size_t lines(const std::string& file) const {
    const std::string content = dir_.read("log/" + file);
    // Newline characters are counted, so a last line without one would not be included.
    return static_cast<std::size_t>(std::count(content.begin(), content.end(), '\n'));
  }

  const std::vector<sandbox::PlatformAccount> platformAccounts_ = {{"jd_a", "甲"}, {"jd_b", "乙"}, {"jd_c", "丙"}};
  std::vector<platform::Account> accounts_;
};

TEST_F(ShopWalkTest, SingleModeJoinsEveryAccountWithOneQuery) {
  platform_.addShop(shop());
  walk("S1");
  EXPECT_EQ(platform_.calls("getShopOpenCardInfo").size(), 1u);
  const auto joins = platform_.calls("bindWithVender");
  ASSERT_EQ(joins.size(), 3u);
  // Joins arrive in account order, since the accounts take turns in this mode.
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(joins[i].header("Cookie"), accounts_[i].cookie);
  EXPECT_EQ(platform_.requestsTo("/").size(), 3u);  // the vendor id is looked up at every turn
  EXPECT_EQ(count("当前模式: 双线程，单账号运行"), 1u);
  for (const char* total :
       {"账号1:【甲】累计获得：20 京豆", "账号2:【乙】累计获得：20 京豆", "账号3:【丙】累计获得：20 京豆"}) {
    EXPECT_EQ(count(total), 1u) << total;
  }
  EXPECT_EQ(lines("shopid-2026-03-01.txt"), 1u);
  EXPECT_EQ(lines("入会10豆以上的shopid-2026-03-01.txt"), 1u);
  EXPECT_EQ(lines("入会汇总.txt"), 3u);  // one three-line entry
}

TEST_F(ShopWalkTest, TextsHoldingTheCallbacksCloseAreReadWhole) {
  sandbox::PlatformShop s = shop();
  // The platform wraps its answers in a callback, name(...);, so a reader that stopped at the
  // first ");" would cut the JSON inside one of these texts.
  s.cardName = "旗舰店);会员";
  s.rules[0]["prizeName"] = "20京豆);";
  s.joinAnswer = {{"success", true}, {"busiCode", "0"}, {"message", "加入成功);"}, {"result", nullptr}};
  platform_.addShop(s);
  walk("S1");
  EXPECT_EQ(platform_.calls("bindWithVender").size(), 3u) << printed();
  EXPECT_EQ(count(":加入成功);"), 3u) << printed();
  // The join's answer has a null result and names no gift, so the 20 beans credited here come from
  // the offer.
  EXPECT_EQ(count("累计获得：20 京豆"), 3u);
}

TEST_F(ShopWalkTest, ControlCharactersFromThePlatformReachNeitherConsoleNorFiles) {
  sandbox::PlatformShop s = shop();
  s.cardName = "卡\x1B[2J\x07";
  s.joinAnswer = Json::parse(R"({"success": true, "busiCode": "0", "message": "成功\u001b]0;t\u0007",
      "result": {"giftInfo": {"giftList": [{"prizeTypeName": "京豆\u001b[5m", "discount": "20"}]}}})");
  platform_.addShop(s);
  walk("S1");
  EXPECT_EQ(count("累计获得：20 京豆"), 3u) << printed();
  std::vector<std::string> written = {printed()};
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path() / "log")) {
    written.push_back(dir_.read("log/" + entry.path().filename().string()));
  }
  for (const std::string& text : written) {
    EXPECT_EQ(text.find_first_of("\x1B\x07"), std::string::npos) << text;
  }
  // Each control character is replaced by one U+FFFD and the text around it stays, so the rest of
  // the escape sequence, [2J, is printed as plain characters.
  EXPECT_NE(printed().find("卡\xEF\xBF\xBD[2J\xEF\xBF\xBD"), std::string::npos);
}

TEST_F(ShopWalkTest, AShopIdStaysOneValueInAddressesAndBodies) {
  // Unescaped, "#" would start a fragment, "&" would start another parameter, and the quotes would
  // add a second venderId to the JSON body.
  const std::vector<std::string> ids = {"1004#frag", "1006&functionId=x", R"(1007","venderId":"1)", "1008"};
  std::string list;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    sandbox::PlatformShop s = sandbox::shopWith(ids[i], std::to_string(7001 + i));
    s.rules = Json::array({beanRule(20, 9001)});
    platform_.addShop(s);
    list += (i == 0 ? "" : "\n") + ids[i];
  }
  walk(list);
  const auto pages = platform_.requestsTo("/");
  const auto joins = platform_.calls("bindWithVender");
  // These checks stop the test on a mismatch because the loop indexes by them: a shop takes three
  // consecutive requests, one for each account, so 3 * i is account 1 at shop i.
  ASSERT_EQ(pages.size(), 3 * ids.size());
  ASSERT_EQ(joins.size(), 3 * ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i) {
    const auto& page = pages[3 * i];
    EXPECT_EQ(text::percentDecodeUtf8(page.rawQuery), "shopId=" + ids[i]);
    EXPECT_EQ(page.rawQuery.find_first_of("#&"), std::string::npos) << page.rawQuery;
    const std::string raw = joins[3 * i].rawQuery;
    const auto start = raw.find("body=") + 5;
    // If body is the last parameter, find gives npos and the huge length is cut by substr to the
    // rest of the string.
    const Json body = Json::parse(text::percentDecodeUtf8(raw.substr(start, raw.find('&', start) - start)));
    EXPECT_EQ(body["shopId"], ids[i]);
    EXPECT_EQ(body["venderId"], std::to_string(7001 + i));
  }
  EXPECT_NE(pages[9].rawQuery.find("shopId=1008"), std::string::npos);  // a plain id is unchanged
}

TEST_F(ShopWalkTest, SingleModeAMemberAlreadyPassesToTheNextAccountWhichQueriesAgain) {
  sandbox::PlatformShop s = shop();
  for (const auto& account : platformAccounts_) s.members.insert(account.pin);
  platform_.addShop(s);
  walk("S1");
  EXPECT_EQ(platform_.calls("getShopOpenCardInfo").size(), 3u);
  EXPECT_TRUE(platform_.calls("bindWithVender").empty());
  const std::string text = printed();
  const auto first = text.find("[账号：甲]:您已经是本店会员");
  const auto second = text.find("[账号：乙]:您已经是本店会员");
  const auto third = text.find("[账号：丙]:您已经是本店会员");
  // npos is the largest value, so rising positions with a third one that was found prove that all
  // three lines are present and in account order.
  EXPECT_TRUE(first < second && second < third && third != std::string::npos) << text;
  for (const char* name : {"甲", "乙", "丙"}) {
    EXPECT_TRUE(dir_.exists(std::string("log/可退会账号【") + name + "】.txt")) << name;
  }
  EXPECT_EQ(lines("shopid-2026-03-01.txt"), 3u);  // one line per query
}

// Each account's offer query carries its own cookie, so that another
// account's membership is never taken for its own: the account that is a
// member passes on, the next queries again and joins, and only the
// member's cancel list names the shop.
TEST_F(ShopWalkTest, SingleModeEachQueryCarriesTheCookieOfTheAccountWhoseTurnItIs) {
  sandbox::PlatformShop s = shop();
  s.members = {"jd_a", "jd_c"};  // 甲 and 丙, not 乙
  platform_.addShop(s);
  walk("S1");
  const auto queries = platform_.calls("getShopOpenCardInfo");
  ASSERT_EQ(queries.size(), 2u);
  EXPECT_EQ(queries[0].header("Cookie"), accounts_[0].cookie);
  EXPECT_EQ(queries[1].header("Cookie"), accounts_[1].cookie);
  const auto joins = platform_.calls("bindWithVender");
  ASSERT_FALSE(joins.empty());
  EXPECT_EQ(joins[0].header("Cookie"), accounts_[1].cookie);
  EXPECT_NE(printed().find("[账号：甲]:您已经是本店会员"), std::string::npos) << printed();
  EXPECT_EQ(printed().find("[账号：乙]:您已经是本店会员"), std::string::npos) << printed();
  EXPECT_TRUE(dir_.exists("log/可退会账号【甲】.txt"));
  EXPECT_FALSE(dir_.exists("log/可退会账号【乙】.txt"));
}

// The offer pair's activity id: only ids above 10 are joined; the member
// code 1 passes on to the next account in single-account mode, which queries
// again; any other id ends the shop. Concurrent tasks join or do nothing.
TEST_F(ShopWalkTest, OnlyActivityIdsAboveTenAreJoined) {
  struct Case {
    long long activityId;
    bool concurrent;
    std::size_t queries;
    std::size_t joins;
  };
  // An id of 11 in single mode costs one query and three joins, and in concurrent mode three of
  // each. An id of 1 in single mode costs three queries, as every account passes the shop on.
  const Case cases[] = {
      {11, false, 1, 3}, {10, false, 1, 0}, {3, false, 1, 0}, {2, false, 1, 0}, {1, false, 3, 0},
      {0, false, 1, 0},  {-7, false, 1, 0}, {11, true, 3, 3}, {1, true, 3, 0},  {-7, true, 3, 0},
  };
  int n = 0;
  for (const Case& c : cases) {
    // A new shop for each case keeps the joins of one case from affecting the next.
    const std::string id = std::to_string(++n);
    sandbox::PlatformShop s = sandbox::shopWith("S" + id, "700" + id);
    s.rules = Json::array({beanRule(20, c.activityId)});
    platform_.addShop(s);
    settings_.Concurrent = c.concurrent ? settings::Flag::True : settings::Flag::False;
    // The platform's log grows over all cases, so the counts before the walk are subtracted from
    // those after it.
    const std::size_t queries = platform_.calls("getShopOpenCardInfo").size();
    const std::size_t joins = platform_.calls("bindWithVender").size();
    walk("S" + id);
    EXPECT_EQ(platform_.calls("getShopOpenCardInfo").size() - queries, c.queries)
        << c.activityId << " " << c.concurrent;
    EXPECT_EQ(platform_.calls("bindWithVender").size() - joins, c.joins) << c.activityId << " " << c.concurrent;
  }
}

// Half an emoji (a lone surrogate escape) or a byte that is no UTF-8 in a
// card name or a join's message reads as U+FFFD; the join still counts.
TEST_F(ShopWalkTest, ABrokenCharacterInAnAnswerLeavesTheRestReadable) {
  sandbox::PlatformShop s = shop();
  const std::string rules = Json::array({beanRule(20, 9001)}).dump();
  // Both answers are written out as raw text to bring the broken characters to the reader
  // unchanged: a high surrogate without its partner, and in the join's message also the byte FF.
  platform_.setRawOfferAnswer("7001",
                              R"(jsonp_1({"success":true,"result":{"shopMemberCardInfo":{"venderCardName":"店\ud83d"},)"
                              R"("userInfo":{"openCardStatus":0},"interestsRuleList":)" +
                                  rules + "}});");
  platform_.setRawJoinAnswer("7001", "jsonp_2({\"busiCode\":\"0\",\"message\":\"成功\\ud83d\xFF\"});");
  platform_.addShop(s);
  walk("S1");
  EXPECT_EQ(count("店\xEF\xBF\xBD:入会赠送【20豆】"), 1u) << printed();
  // The message holds two broken characters in a row, and each yields its own U+FFFD.
  EXPECT_EQ(count(":成功\xEF\xBF\xBD\xEF\xBF\xBD"), 3u) << printed();
  EXPECT_EQ(count("累计获得：20 京豆"), 3u);
}

TEST_F(ShopWalkTest, ANicknameThatCannotNameAFileFailsItsAppendAndTheWalkGoesOn) {
  // The slashes would turn what should be one file name into a path through several folders.
  accounts_[0].userName = "a/../../b";
  sandbox::PlatformShop s = shop();
  s.members.insert("jd_a");
  s.members.insert("jd_b");
  s.members.insert("jd_c");
  platform_.addShop(s);
  walk("S1");
  EXPECT_EQ(count("无法写入记录文件【可退会账号【a/../../b】.txt】"), 1u);
  EXPECT_EQ(platform_.calls("getShopOpenCardInfo").size(), 3u);  // accounts 2 and 3 still get their turns
  EXPECT_TRUE(dir_.exists("log/可退会账号【丙】.txt"));
  EXPECT_FALSE(std::filesystem::exists(dir_.path().parent_path() / "b】.txt"));
}

TEST_F(ShopWalkTest, SingleModeARefusedJoinLeavesTheOthersJoiningWithTheSameActivity) {
  sandbox::PlatformShop s = shop();
  s.refusedPins.insert("jd_a");
  platform_.addShop(s);
  walk("S1");
  EXPECT_EQ(platform_.calls("getShopOpenCardInfo").size(), 1u);
  const auto joins = platform_.calls("bindWithVender");
  ASSERT_EQ(joins.size(), 3u);
  // Decoded, the piece reads "activityId":9001, and it stands in all three joins although just one
  // query was made: the refusal of account 1 does not discard the offer.
  for (const auto& join : joins) EXPECT_NE(join.rawQuery.find("%22activityId%22%3A9001%2C"), std::string::npos);
  EXPECT_EQ(count("\t\t└账号1【甲】:活动太火爆，请稍后再试"), 1u);
  const auto record = records::getMemory(values_);
  ASSERT_TRUE(record);
  // A refused join leaves no key at all. Successful ones keep the beans under the pin and the
  // number of joins under the pin with _ok.
  EXPECT_FALSE(record->contains("jd_a"));
  EXPECT_EQ((*record)["jd_b"], 20);
  EXPECT_EQ((*record)["jd_c_ok"], 1);
}

TEST_F(ShopWalkTest, SingleModeAFirstAccountFailingBeforeItsQueryLeavesTheQueryToAccountTwo) {
  sandbox::PlatformShop s = shop();
  platform_.addShop(s);
  // The vendor id is withheld from the first lookup, so account 1 fails before the query, while
  // account 2 looks it up again and carries on.
  platform_.hideVenderId("S1", 1);
  walk("S1");
  EXPECT_EQ(count("获取店铺 venderId 失败"), 1u);
  EXPECT_EQ(count("\t└查询入会礼包"), 0u);  // reserved for account 1
  EXPECT_EQ(count("\t└账号2【乙】测试旗舰店:入会赠送【20豆】，可入会"), 1u);
  // The summary belongs to account 1's turn, so it is not written when account 2 makes the query.
  EXPECT_FALSE(dir_.exists("log/入会汇总.txt"));
  EXPECT_EQ(platform_.calls("bindWithVender").size(), 2u);
}

TEST_F(ShopWalkTest, AnEmptyEntryIsSkippedByEveryAccountWithoutARequest) {
  walk("\n");
  EXPECT_TRUE(platform_.tap().requests().empty());
  EXPECT_EQ(printed(), "当前模式: 双线程，单账号运行\n");
}

TEST_F(ShopWalkTest, ConcurrentModePausesAfterEachStartAndEachWait) {
  settings_.Concurrent = settings::Flag::True;
  settings_.sleepNum = 0.5;
  walk("");  // one empty entry: the tasks do nothing, only the walk pauses
  // Three accounts give three pauses after starts and three after waits, 0.5 seconds each.
  EXPECT_EQ(clock_.sleeps(), std::vector<testkit::Sleep>(6, {0.5, false}));
  EXPECT_EQ(printed(), "当前模式: 双线程，多账号并发运行\n");
}

TEST_F(ShopWalkTest, ConcurrentModeEveryAccountQueriesAndRecordsOnItsOwn) {
  settings_.Concurrent = settings::Flag::True;
  platform_.addShop(shop());
  walk("S1");
  const auto queries = platform_.calls("getShopOpenCardInfo");
  ASSERT_EQ(queries.size(), 3u);
  std::set<std::string> cookies;
  for (const auto& query : queries) cookies.insert(query.header("Cookie"));
  // The set drops repeats, so three entries prove three different cookies whatever order the tasks
  // ran in.
  EXPECT_EQ(cookies.size(), 3u);  // each with its own cookie
  EXPECT_EQ(platform_.calls("bindWithVender").size(), 3u);
  EXPECT_EQ(lines("shopid-2026-03-01.txt"), 3u);
  EXPECT_EQ(lines("入会10豆以上的shopid-2026-03-01.txt"), 3u);
  EXPECT_EQ(lines("入会汇总.txt"), 3u);  // one entry, from account 1
  const auto record = records::getMemory(values_);
  ASSERT_TRUE(record);
  for (const char* pin : {"jd_a", "jd_b", "jd_c"}) EXPECT_EQ((*record)[pin], 20) << pin;
}

TEST_F(ShopWalkTest, ConcurrentModePrintsOnlyTheFirstAccountsErrors) {
  settings_.Concurrent = settings::Flag::True;
  platform_.addShop(sandbox::shopWith("S1", std::nullopt));
  walk("S1");
  EXPECT_EQ(count("【Error】：多账号并发报错，请求过快建议适当调整 sleepNum 参数限制速度 \n获取店铺 venderId 失败"),
            1u);
  // The bare message is counted as well: a total of one shows that accounts 2 and 3 did not print
  // it without the heading either.
  EXPECT_EQ(count("获取店铺 venderId 失败"), 1u);
}

TEST_F(ShopWalkTest, AWorkerFailureWaitsForItsTasksIsReportedAndKeepsThePosition) {
  settings_.Concurrent = settings::Flag::True;
  settings_.memory = settings::Flag::True;
  for (const auto& [shopId, venderId] : {std::pair{"S1", "7001"}, {"S2", "7002"}, {"S3", "7003"}}) {
    sandbox::PlatformShop s = sandbox::shopWith(shopId, venderId);
    s.rules = Json::array({beanRule(20, 9001)});
    platform_.addShop(s);
  }
  // The worker pauses three times while starting a shop's tasks and three
  // times while waiting for them; one of its pauses fails.
  struct Case {
    int failingPause;
    int position;                  // where the worker stops
    std::size_t joins;             // every task started has finished its join
    std::vector<long long> beans;  // jd_a, jd_b, jd_c
  };
  // The figures fit a count of pauses that succeed first. With 7, S1 uses six and S2's first start
  // the seventh, so the next one fails after S2's second start: 3 + 2 = 5 joins. With 3, the
  // starts at S1 use them up and the first wait fails, with all 3 joins still finished.
  const Case cases[] = {
      {7, 1, 5, {40, 40, 20}},  // after starting S2's second task
      {3, 0, 3, {20, 20, 20}},  // after waiting for S1's first task
  };
  for (const Case& c : cases) {
    // Record, request log and output are emptied for each case, since the beans and joins expected
    // are those of one walk.
    std::filesystem::remove(dir_.path() / "log/memory.json");
    platform_.tap().clearRequests();
    out_.str("");
    record_.isMemoryEnable();
    // Set right before the walk, which runs the worker on this same thread, so that the worker's
    // own pauses are the ones counted.
    clock_.failAtSleepOfThisThread(c.failingPause);
    walk("S1\nS2\nS3");
    EXPECT_EQ(platform_.calls("bindWithVender").size(), c.joins) << c.failingPause;
    const auto record = records::getMemory(values_);
    ASSERT_TRUE(record);
    // The position is zero-based and stays at the shop that failed, so 1 means S2 and a resumed
    // run begins there again.
    EXPECT_EQ((*record)["t1_startNum"], c.position);
    EXPECT_EQ((*record)["jd_a"], c.beans[0]);
    EXPECT_EQ((*record)["jd_b"], c.beans[1]);
    EXPECT_EQ((*record)["jd_c"], c.beans[2]);
    const std::string line = "【Error】线程1在第【" + std::to_string(c.position) +
                             "】店铺出错并停止，余下的店铺本次未处理（开启 memory 时下次从这里继续）：时钟故障";
    EXPECT_NE(printed().find(line), std::string::npos) << printed();
    EXPECT_NE(console_.report().find(line), std::string::npos);
  }
}

TEST_F(ShopWalkTest, ProgressLinesAtMultiplesOfTenForEveryTurn) {
  // The walk visits positions 10 and 11 of 12. Position 10 prints 10 / 12 = 83.33% in each
  // account's turn, and 11 is no multiple of ten.
  walk(std::string(11, '\n'), 1, 10);  // twelve empty entries, position 10 only
  EXPECT_EQ(count("\r\n###[2026-03-01 08:00:00]:线程1【当前进度: 83.33%】\n\n"), 3u);
  out_.str("");
  walk(std::string(11, '\n'), 1, 11);
  EXPECT_EQ(count("当前进度"), 0u);
  settings_.Concurrent = settings::Flag::True;
  out_.str("");
  walk(std::string(11, '\n'), 2, 10);
  EXPECT_EQ(count("线程2【当前进度"), 1u);  // only account 1's task prints it
}

TEST(ProgressPercentTest, WorkerTwoCountsWithinItsOwnHalf) {
  struct Case {
    std::size_t start, end;
    int worker;
    std::size_t mid;
    const char* percent;
  };
  // Worker 1 shows start / end, so 10 of 37 gives 27.03. Worker 2 subtracts the middle from both:
  // (60 - 50) / (100 - 50) is 20.0. When end - mid is zero or below, as with middles 1 and 7 for
  // an end of 1, the result is 100.0 instead of a division.
  const Case cases[] = {
      {10, 100, 1, 50, "10.0"}, {60, 100, 2, 50, "20.0"}, {1, 1, 1, 1, "100.0"},
      {1, 1, 2, 1, "100.0"},    {1, 1, 2, 7, "100.0"},    {10, 37, 1, 18, "27.03"},
  };
  for (const Case& c : cases) EXPECT_EQ(progressPercent(c.start, c.end, c.worker, c.mid), c.percent);
}

TEST_F(ShopWalkTest, WithoutMemoryTheRecordHoldsJoinsOnly) {
  sandbox::PlatformShop s = shop();
  s.rules = Json::array({beanRule(5, 9001)});  // below the threshold: no join
  platform_.addShop(s);
  walk("S1");
  // The record file is written even when nothing was joined, and without memory it holds no
  // positions.
  EXPECT_EQ(dir_.read("log/memory.json"), "{}");
}

}  // namespace
}  // namespace morvane::run
