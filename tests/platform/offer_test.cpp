/*
 * Tests what is decided about a shop's joining gift and the requests that feed the decision.
 * decideOffer is run alone over hand-built cards, first for its verdicts and then for rules it
 * cannot read; passesToNextAccount is run over finished decisions. The fixture tests send the real
 * calls to a local server and compare the recorded queries, covering the card query and the vendor
 * id read from a shop page.
 */
#include "platform/offer.h"

#include <gtest/gtest.h>

#include <limits>

#include "platform/header_profiles.h"
#include "testkit/run_fixture.h"

namespace morvane::platform {
namespace {

using sandbox::beanRule;
using sandbox::couponRule;
using sandbox::Json;

constexpr char kVender[] = "1000088";
constexpr char kShop[] = "1000077";

class OfferTest : public testkit::RunFixture {
 protected:
  // Takes the shop by value, since it overwrites both ids with the constants above before adding
  // it. Adding must come before the call, or the server would not know the shop that is asked for.
  CardAnswer query(sandbox::PlatformShop shop) {
    shop.shopId = kShop;
    shop.venderId = kVender;
    platform_.addShop(shop);
    return getShopOpenCardInfo(client_, kVender, *setHeaders(endpoints_, querying_.cookie(), "mh5"));
  }

  const sandbox::PlatformAccount querying_{"jd_querying", "查询人"};
};

// The decision alone, over cards as the query gives them.
TEST(OfferDecisionTest, TheDecisionTable) {
  // A status of 1 marks the account as a member already; the default 0 does not.
  const auto card = [](Json rules, int status = 0) { return Card{status, std::move(rules)}; };
  const Json bean20 = Json::array({beanRule(20, 7001)});
  struct Case {
    const char* what;
    Card card;
    // The least number of beans worth joining for. It is inclusive: 10 beans at a threshold of 10
    // give Join, 5 give BelowThreshold.
    long long threshold;
    // Wins over both the threshold and membership: with 5 beans at a threshold of 10, or with
    // status 1, the verdict is still RecordOnly.
    bool onlyRecord;
    // In order: the verdict, the activity id, the beans, and whether the beans reach the
    // threshold. The flag keeps its own meaning under any verdict, so RecordOnly with 5 beans
    // carries false.
    OfferDecision decision;
  };
  // Null rules and an empty list differ: NoBeanGift against NoGifts. The first bean rule decides
  // alone, so 5 beans followed by 50 stay below 10. The threshold comes before membership, as a
  // member offered 5 beans gets BelowThreshold. Ids up to 10, negative ones included, give
  // NotAnActivity, and 11 is the first that can be joined.
  const Case cases[] = {
      {"null rules", card(nullptr), 10, false, {OfferVerdict::NoBeanGift}},
      {"empty rules", card(Json::array()), 10, false, {OfferVerdict::NoGifts}},
      {"no bean rule", card(Json::array({couponRule()})), 10, false, {OfferVerdict::NoBeanGift}},
      {"coupon first",
       card(Json::array({couponRule(), beanRule(20, 7001)})),
       10,
       false,
       {OfferVerdict::Join, 7001, 20, true}},
      {"below", card(Json::array({beanRule(5, 7001)})), 10, false, {OfferVerdict::BelowThreshold, 7001, 5, false}},
      {"below, member",
       card(Json::array({beanRule(5, 7001)}), 1),
       10,
       false,
       {OfferVerdict::BelowThreshold, 7001, 5, false}},
      {"equal", card(Json::array({beanRule(10, 7002)})), 10, false, {OfferVerdict::Join, 7002, 10, true}},
      {"only the first bean rule",
       card(Json::array({beanRule(5, 7001), beanRule(50, 7003)})),
       10,
       false,
       {OfferVerdict::BelowThreshold, 7001, 5, false}},
      {"record only", card(bean20), 10, true, {OfferVerdict::RecordOnly, 7001, 20, true}},
      {"record only, below",
       card(Json::array({beanRule(5, 7001)})),
       10,
       true,
       {OfferVerdict::RecordOnly, 7001, 5, false}},
      {"record only, member", card(bean20, 1), 10, true, {OfferVerdict::RecordOnly, 7001, 20, true}},
      {"member", card(bean20, 1), 10, false, {OfferVerdict::AlreadyMember, 7001, 20, true}},
      {"activity id 11, the first real one",
       card(Json::array({beanRule(20, 11)})),
       10,
       false,
       {OfferVerdict::Join, 11, 20, true}},
      {"activity id 10", card(Json::array({beanRule(20, 10)})), 10, false, {OfferVerdict::NotAnActivity, 10, 20, true}},
      {"activity id 3", card(Json::array({beanRule(20, 3)})), 10, false, {OfferVerdict::NotAnActivity, 3, 20, true}},
      {"activity id 2", card(Json::array({beanRule(20, 2)})), 10, false, {OfferVerdict::NotAnActivity, 2, 20, true}},
      {"activity id 1", card(Json::array({beanRule(20, 1)})), 10, false, {OfferVerdict::NotAnActivity, 1, 20, true}},
      {"activity id 0", card(Json::array({beanRule(20, 0)})), 10, false, {OfferVerdict::NotAnActivity, 0, 20, true}},
      {"negative activity id",
       card(Json::array({beanRule(20, -7)})),
       10,
       false,
       {OfferVerdict::NotAnActivity, -7, 20, true}},
      {"the largest activity id",
       card(Json::array({beanRule(20, std::numeric_limits<long long>::max())})),
       10,
       false,
       {OfferVerdict::Join, std::numeric_limits<long long>::max(), 20, true}},
      {"zero threshold, zero beans",
       card(Json::array({beanRule(0, 7001)})),
       0,
       false,
       {OfferVerdict::Join, 7001, 0, true}},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(decideOffer(c.card, c.threshold, c.onlyRecord, error), c.decision) << c.what;
    // A verdict against joining is still a proper decision, so the error text stays empty even for
    // NoGifts.
    EXPECT_EQ(error, "") << c.what;
  }
}

// What the single-account walk does after a decision without a join: only
// the member answer and the member code 1 pass on to the next account.
TEST(OfferDecisionTest, OnlyTheMemberCodePassesToTheNextAccount) {
  struct Case {
    OfferDecision decision;
    bool passes;
  };
  // Neither part decides alone: id 1 passes under NotAnActivity but not under BelowThreshold, and
  // NotAnActivity passes with id 1 but not with 0, 2, 5 or -1.
  const Case cases[] = {
      {{OfferVerdict::AlreadyMember, 7001, 20, true}, true},
      {{OfferVerdict::NotAnActivity, 1, 20, true}, true},
      {{OfferVerdict::NotAnActivity, 0, 20, true}, false},
      {{OfferVerdict::NotAnActivity, 2, 20, true}, false},
      {{OfferVerdict::NotAnActivity, 5, 20, true}, false},
      {{OfferVerdict::NotAnActivity, -1, 20, true}, false},
      {{OfferVerdict::Join, 7001, 20, true}, false},
      {{OfferVerdict::RecordOnly, 7001, 20, true}, false},
      {{OfferVerdict::BelowThreshold, 1, 5, false}, false},
      {{OfferVerdict::NoBeanGift}, false},
      {{OfferVerdict::NoGifts}, false},
  };
  for (const Case& c : cases) {
    // The verdict is cast to a number so that a failing row can print it next to its activity id.
    EXPECT_EQ(passesToNextAccount(c.decision), c.passes)
        << static_cast<int>(c.decision.verdict) << " " << c.decision.activityId;
  }
}

// The failure comes back as an empty result with the message in error, which the caller can print
// as it stands.
TEST(OfferDecisionTest, RulesThatCannotBeReadThrowTheirConsoleLine) {
  // Where a value is present but unusable, the message repeats it. Beans must be numeric text
  // within a limit, so "1000001" is refused like "x". The activity id must be a JSON integer, so
  // the text "7" and 12.5 are both refused. 9223372036854775808 is one more than a long long
  // holds, and 18446744073709551615 would turn into -1 if it were simply converted; both must be
  // reported instead.
  const std::pair<Json, const char*> cases[] = {
      {Json::object(), "interestsRuleList 不是列表"},
      {Json::array({{{"discountString", "20"}}}), "入会礼包规则缺少 prizeName"},
      {Json::array({{{"prizeName", "京豆"}, {"interestsInfo", {{"activityId", 1}}}}}),
       "入会礼包规则缺少 discountString"},
      {Json::array({{{"prizeName", "京豆"}, {"discountString", "x"}}}), "discountString 不是整数：x"},
      {Json::array({{{"prizeName", "京豆"}, {"discountString", "1000001"}}}), "discountString 不是整数：1000001"},
      {Json::array({{{"prizeName", "京豆"}, {"discountString", "20"}}}), "入会礼包规则缺少 activityId"},
      {Json::array({{{"prizeName", "京豆"}, {"discountString", "20"}, {"interestsInfo", {{"activityId", "7"}}}}}),
       "activityId 不是整数：7"},
      {Json::array({{{"prizeName", "京豆"},
                     {"discountString", "20"},
                     {"interestsInfo", {{"activityId", Json::parse("9223372036854775808")}}}}}),
       "activityId 不是整数：9223372036854775808"},
      {Json::array({{{"prizeName", "京豆"},
                     {"discountString", "20"},
                     {"interestsInfo", {{"activityId", Json::parse("18446744073709551615")}}}}}),
       "activityId 不是整数：18446744073709551615"},
      {Json::array({{{"prizeName", "京豆"}, {"discountString", "20"}, {"interestsInfo", {{"activityId", 12.5}}}}}),
       "activityId 不是整数：12.5"},
  };
  for (const auto& [rules, line] : cases) {
    // Fresh for each row, so a message left by an earlier row cannot satisfy the comparison.
    std::string error;
    EXPECT_FALSE(decideOffer(Card{0, rules}, 10, false, error)) << rules;
    EXPECT_EQ(error, line) << rules;
  }
}

TEST_F(OfferTest, TheQueryGoesOutInItsExactForm) {
  sandbox::PlatformShop shop;
  shop.rules = Json::array({beanRule(20, 7001)});
  const CardAnswer answer = query(shop);
  EXPECT_TRUE(answer.answered);
  ASSERT_TRUE(answer.card);
  EXPECT_EQ(answer.cardName, "测试旗舰店");
  // The rules arrive as the shop holds them; picking the bean rule is left to decideOffer.
  EXPECT_EQ(answer.card->interestsRuleList, shop.rules);
  const auto calls = platform_.calls("getShopOpenCardInfo");
  ASSERT_EQ(calls.size(), 1u);
  const std::string& q = calls[0].rawQuery;
  // Decoded, the body is {"venderId":"1000088","channel":406}. The query ends in the callback
  // name, whose last part is drawn, so the fixed head is compared and the rest is checked by
  // shape.
  const std::string head =
      "appid=jd_shop_member&functionId=getShopOpenCardInfo&body=%7B%22venderId%22%3A%221000088%22%2C%22channel%22%"
      "3A406%7D&client=H5&clientVersion=9.2.0&uuid=&jsonp=jsonp_1772352000000_";
  ASSERT_EQ(q.substr(0, head.size()), head);
  const std::string number = q.substr(head.size());
  ASSERT_EQ(number.size(), 5u);
  // The number must not start with 0, so that it has five digits as a number and not just as text.
  EXPECT_NE(number[0], '0');
  EXPECT_EQ(calls[0].headers, *setHeaders(endpoints_, querying_.cookie(), "mh5"));
}

TEST_F(OfferTest, AVendorIdComesFromTheShopPage) {
  platform_.addShop(sandbox::shopWith("2001", "98765"));
  // A shop whose page carries no vendor id: the request succeeds but the reading fails, and the
  // error must name the missing field.
  platform_.addShop(sandbox::shopWith("2002", std::nullopt));
  const auto mall = *setHeaders(endpoints_, "", "mall");
  std::string error;
  EXPECT_EQ(getVenderId(client_, "2001", mall, error), "98765");
  EXPECT_EQ(getVenderId(client_, "2002", mall, error), std::nullopt);
  EXPECT_NE(error.find("venderId"), std::string::npos);
  const auto pages = platform_.requestsTo("/");
  // One page request per call, the failed reading included: it is not tried again.
  ASSERT_EQ(pages.size(), 2u);
  // The shop id travels as the query of the root page, and the mall headers go out unchanged.
  EXPECT_EQ(pages[0].rawQuery, "shopId=2001");
  EXPECT_EQ(pages[0].headers, mall);
}

}  // namespace
}  // namespace morvane::platform
