#include "run/offer_turn.h"

#include <gtest/gtest.h>

#include "platform/header_profiles.h"
#include "testkit/run_fixture.h"

namespace morvane::run {
namespace {

using sandbox::beanRule;
using sandbox::couponRule;
using sandbox::Json;

constexpr char kVender[] = "1000088";
constexpr char kShop[] = "1000077";

using platform::OfferDecision;
using platform::OfferVerdict;
using platform::setHeaders;

// The decision in the codes the walk once passed around: (activity id,
// beans) for a join, (1, 1) for a member already, (2, 2) for record-only,
// (0, 0) for the rest.
std::pair<long long, long long> codesOf(const OfferDecision& decision) {
  switch (decision.verdict) {
    case OfferVerdict::Join:
      return {decision.activityId, decision.beans};
    case OfferVerdict::AlreadyMember:
      return {1, 1};
    case OfferVerdict::RecordOnly:
      return {2, 2};
    default:
      return {0, 0};
  }
}

// The offer's answers, read over the in-process transport.
class OfferTurnTest : public testkit::OfflineRunFixture {
 protected:
  OfferTurnTest() { settings_.printlog = settings::Flag::False; }

  // Every offer query is answered with `text`, as the platform sends it.
  void answerOffer(const std::string& text) { http_.answerAll(text); }
  // ... with the card of `shop`, for a member of it or not.
  void answerCard(const sandbox::PlatformShop& shop, bool member) {
    answerOffer("jsonp_1772352000000_12345(" + sandbox::offerAnswer(shop, member).dump() + ");");
  }
  OfferOutcome query(sandbox::PlatformShop shop, int accountNumber = 1) {
    shop.shopId = kShop;
    shop.venderId = kVender;
    answerCard(shop, false);
    return queryOffer(context_, kVender, *setHeaders(endpoints_, querying_.cookie(), "mh5"), kShop, "查询人",
                      accountNumber);
  }
  static std::string cancel(const std::string& vender) {
    return "https://platform.test/member/memberCloseAccount?venderId=" + vender;
  }

  const sandbox::PlatformAccount querying_{"jd_querying", "查询人"};
};

TEST_F(OfferTurnTest, TheDecisionTable) {
  const std::string card = "\t└查询入会礼包【测试旗舰店】\n";
  const std::string noBeans = "\t\t└查询该店入会没有送豆，不入会\n";
  const std::string canJoin1 = "\t└账号1【查询人】测试旗舰店:入会赠送【20豆】，可入会\n";
  const std::string canJoin2 = "\t└账号2【查询人】测试旗舰店:入会赠送【20豆】，可入会\n";
  const std::string below = "\t\t└测试旗舰店:入会送【5】豆少于【10豆】,不入...\n";
  const std::string onlyRecord = "已开启仅记录，不入会。\n";
  const std::string memberAlready = "\t\t└[账号：查询人]:您已经是本店会员，请注销会员卡24小时后再来~\n注销链接:";
  struct Case {
    const char* what;
    Json rules;
    bool onlyRecord;
    bool member;
    int user;
    std::pair<long long, long long> pair;
    std::string printed;  // "{cancel}" stands for the cancel address
  };
  const Case cases[] = {
      {"null rules", nullptr, false, false, 1, {0, 0}, card + noBeans},
      {"empty rules", Json::array(), false, false, 1, {0, 0}, card},
      {"no bean rule", Json::array({couponRule()}), false, false, 1, {0, 0}, card + noBeans},
      {"coupon first", Json::array({couponRule(), beanRule(20, 7001)}), false, false, 1, {7001, 20}, card + canJoin1},
      {"below", Json::array({beanRule(5, 7001)}), false, false, 1, {0, 0}, card + below},
      {"below, member", Json::array({beanRule(5, 7001)}), false, true, 1, {0, 0}, card + below},
      {"equal",
       Json::array({beanRule(10, 7002)}),
       false,
       false,
       1,
       {7002, 10},
       card + "\t└账号1【查询人】测试旗舰店:入会赠送【10豆】，可入会\n"},
      {"only the first bean rule",
       Json::array({beanRule(5, 7001), beanRule(50, 7003)}),
       false,
       false,
       1,
       {0, 0},
       card + below},
      {"record only", Json::array({beanRule(20, 7001)}), true, false, 1, {2, 2}, card + canJoin1 + onlyRecord},
      {"record only, below", Json::array({beanRule(5, 7001)}), true, false, 1, {2, 2}, card + below + onlyRecord},
      {"member",
       Json::array({beanRule(20, 7001)}),
       false,
       true,
       1,
       {1, 1},
       card + canJoin1 + memberAlready + "{cancel}\n"},
      {"account 2", Json::array({beanRule(20, 7001)}), false, false, 2, {7001, 20}, canJoin2},
      {"account 2, record only", Json::array({beanRule(20, 7001)}), true, false, 2, {2, 2}, canJoin2},
      {"account 2, below", Json::array({beanRule(5, 7001)}), true, false, 2, {2, 2}, ""},
      {"account 2, null rules", nullptr, false, false, 2, {0, 0}, ""},
      {"account 2, member",
       Json::array({beanRule(20, 7001)}),
       false,
       true,
       2,
       {1, 1},
       canJoin2 + memberAlready + "{cancel}\n"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string vender = std::to_string(3000 + ++n);
    const std::string shopId = std::to_string(4000 + n);
    sandbox::PlatformShop shop = sandbox::shopWith(shopId, vender);
    shop.rules = c.rules;
    answerCard(shop, c.member);
    settings_.onlyRecord = settings::flagOf(c.onlyRecord);
    out_.str("");
    const OfferOutcome outcome =
        queryOffer(context_, vender, *setHeaders(endpoints_, querying_.cookie(), "mh5"), shopId, "查询人", c.user);
    ASSERT_TRUE(outcome.decision) << c.what;
    EXPECT_EQ(codesOf(*outcome.decision), c.pair) << c.what;
    EXPECT_EQ(outcome.failure, "") << c.what;
    std::string wanted = c.printed;
    if (const auto at = wanted.find("{cancel}"); at != std::string::npos) wanted.replace(at, 8, cancel(vender));
    EXPECT_EQ(printed(), wanted) << c.what;
  }
}

TEST_F(OfferTurnTest, DetailLinesHideUnlessPrintlogIsFalse) {
  settings_.printlog = settings::Flag::Unset;
  sandbox::PlatformShop shop;
  shop.rules = nullptr;
  EXPECT_EQ(query(shop).decision->verdict, OfferVerdict::NoBeanGift);
  EXPECT_EQ(printed(), "");
}

TEST_F(OfferTurnTest, AnswersThatCannotBeReadFailBeforeTheDecision) {
  struct Case {
    std::string answer;
    const char* failure;
    std::string printed;
  };
  const Case cases[] = {
      {"<html>busy</html>", "JSONP", ""},
      {R"~(jsonp_1({"result":{"shopMemberCardInfo":{"venderCardName":nope}}});)~", "JSON", ""},
      {R"~(jsonp_1({"result":{"shopMemberCardInfo":{"venderCardName":)~" + std::string(120000, '[') +
           std::string(120000, ']') + "}}});",
       "JSON", ""},  // nested too deep to print
      {R"(jsonp_1({"result":{"userInfo":{"openCardStatus":0},"interestsRuleList":[]}});)", "venderCardName", ""},
      {R"(jsonp_1({"result":{"shopMemberCardInfo":{"venderCardName":"卡"},"userInfo":{"openCardStatus":0}}});)",
       "interestsRuleList", "\t└查询入会礼包【卡】\n"},
  };
  int n = 0;
  for (const Case& c : cases) {
    out_.str("");
    const std::string vender = std::to_string(5000 + ++n);
    answerOffer(c.answer);
    const OfferOutcome outcome = queryOffer(context_, vender, {}, kShop, "查询人", 1);
    EXPECT_FALSE(outcome.decision) << c.answer;
    EXPECT_NE(outcome.failure.find(c.failure), std::string::npos) << outcome.failure;
    EXPECT_EQ(printed(), c.printed) << c.answer;
  }
}

TEST_F(OfferTurnTest, AFaultInTheDecisionIsPrintedAndYieldsNoDecision) {
  settings_.openCardBean = -100;
  int n = 0;
  for (const Json& rule :
       {Json{{"prizeName", "20京豆"}, {"discountString", "twenty"}, {"interestsInfo", {{"activityId", 1}}}},
        // Counts no gift can be: beyond any gift, or negative (which a
        // negative threshold would otherwise let through).
        Json{{"prizeName", "京豆"},
             {"discountString", 18446744073709551615ULL},
             {"interestsInfo", {{"activityId", 11}}}},
        Json{{"prizeName", "京豆"}, {"discountString", "9223372036854775807"}, {"interestsInfo", {{"activityId", 11}}}},
        Json{{"prizeName", "京豆"}, {"discountString", -50}, {"interestsInfo", {{"activityId", 11}}}},
        Json{{"prizeName", "京豆"}, {"discountString", "-50"}, {"interestsInfo", {{"activityId", 11}}}},
        Json{{"prizeName", "20京豆"}, {"discountString", "20"}, {"interestsInfo", {{"activityId", "x"}}}},
        Json{{"discountString", "20"}}}) {
    out_.str("");
    const std::string vender = std::to_string(6000 + ++n);
    sandbox::PlatformShop shop = sandbox::shopWith(kShop, vender);
    shop.rules = Json::array({rule});
    answerCard(shop, false);
    const OfferOutcome outcome = queryOffer(context_, vender, {}, kShop, "查询人", 1);
    EXPECT_FALSE(outcome.decision) << rule;
    EXPECT_EQ(outcome.failure, "") << rule;
    EXPECT_GT(printed().size(), std::string("\t└查询入会礼包【测试旗舰店】\n").size()) << printed();
    EXPECT_EQ(printed().find("-1"), std::string::npos) << printed();
  }
}

}  // namespace
}  // namespace morvane::run
