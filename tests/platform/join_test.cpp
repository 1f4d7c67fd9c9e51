/*
 * Covers joining a shop, from the request sent to the lines printed for the account. getResult is
 * run over a table of answer texts, bindWithVender is checked by the raw query the fixture's
 * server records, and a dropped connection must give an error instead of a text. The last test
 * chains the steps as they depend on each other: the shop page gives the vendor id, the offer
 * query gives the activity id, and the join needs both.
 */
#include "platform/join.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/header_profiles.h"
#include "platform/offer.h"
#include "run/offer_turn.h"
#include "testkit/run_fixture.h"

namespace morvane::platform {
namespace {

class JoinTest : public testkit::RunFixture {
 protected:
  const sandbox::PlatformAccount joining_{"jd_joiner", "加入者"};
};

TEST_F(JoinTest, ResultsAreReadAndPrintedForTheAccount) {
  struct Case {
    std::optional<std::string> text;
    std::optional<std::string> busiCode;
    bool joined;
    // Separate from joined: a refusal with code 210 is neither joined nor failed, and so is a page
    // that holds no JSONP.
    bool failed;
    std::string printed;
  };
  // One discount is a text and the other a number; both must print the same way.
  const std::string gifts =
      R"("result":{"giftInfo":{"giftList":[{"prizeTypeName":"京豆","discount":"20"},{"prizeTypeName":"积分","discount":5}]}})";
  // Joining takes the text "0". A numeric 0 is still reported as code "0" but does not count as
  // joined. A gift without a discount suppresses the gift lines, even for the complete gift after
  // it, yet the join stands. A missing message is a failure, and nothing is printed.
  const Case cases[] = {
      {R"(jsonp_1({"busiCode":"0","message":"加入店铺会员成功",)" + gifts + "});", "0", true, false,
       "\t\t└账号2【甲】:加入店铺会员成功\n\t\t\t└京豆:20 \n\t\t\t└积分:5 \n"},
      {R"(jsonp_1({"busiCode":"0","message":"成功","result":null});)", "0", true, false, "\t\t└账号2【甲】:成功\n"},
      {R"(jsonp_1({"busiCode":"0","message":"成功","result":{"giftInfo":{"giftList":[{"prizeTypeName":"京豆"},)"
       R"({"prizeTypeName":"积分","discount":1}]}}});)",
       "0", true, false, "\t\t└账号2【甲】:成功\n"},
      {R"(jsonp_1({"busiCode":"210","message":"活动太火爆，请稍后再试"});)", "210", false, false,
       "\t\t└账号2【甲】:活动太火爆，请稍后再试\n"},
      {R"(jsonp_1({"busiCode":0,"message":"数字"});)", "0", false, false, "\t\t└账号2【甲】:数字\n"},
      {"<html>busy</html>", std::nullopt, false, false, ""},
      {R"(jsonp_1({"busiCode":"0");)", std::nullopt, false, true, ""},
      {R"(jsonp_1({"busiCode":"0"});)", std::nullopt, false, true, ""},
      {std::nullopt, std::nullopt, false, true, ""},
  };
  for (const Case& c : cases) {
    // Empties the captured console text, so that printed() holds the output of this row alone.
    out_.str("");
    const JoinResult result = getResult(console_, c.text, "甲", 2);
    const std::string what = c.text.value_or("(no answer)");
    EXPECT_EQ(result.busiCode, c.busiCode) << what;
    EXPECT_EQ(result.joined, c.joined) << what;
    EXPECT_EQ(!result.failure.empty(), c.failed) << what;
    EXPECT_EQ(printed(), c.printed) << what;
  }
}

// The raw query is taken apart from left to right: fixed head, ten-character name, fixed middle,
// sixteen-character email, fixed tail, five last characters. The offsets hold only while the two
// drawn values keep their lengths.
TEST_F(JoinTest, TheJoinCallCarriesItsValuesRawInAnEncodedBody) {
  platform_.addShop(sandbox::shopWith("1000077", "1000088"));
  const auto headers = *setHeaders(endpoints_, joining_.cookie(), "JDApp");
  std::set<std::string> names;
  // Both calls pass the same arguments, so a difference between their names can only come from the
  // draw inside.
  for (int i = 0; i < 2; ++i) {
    std::string error;
    const auto answer = bindWithVender(client_, "1000088", "1000077", 123456789012, kJoinChannel, headers, error);
    ASSERT_TRUE(answer);
  }
  const auto calls = platform_.calls("bindWithVender");
  ASSERT_EQ(calls.size(), 2u);
  for (const auto& call : calls) {
    EXPECT_EQ(call.headers, headers);
    const std::string& q = call.rawQuery;
    // Decoded, the body starts {"venderId":"1000088","shopId":"1000077", so the order of the JSON
    // keys is pinned as well.
    const std::string head =
        "appid=jd_shop_member&functionId=bindWithVender&body=%7B%22venderId%22%3A%221000088%22%2C%22shopId%22%3A%"
        "221000077%22%2C%22bindByVerifyCodeFlag%22%3A1%2C%22registerExtend%22%3A%7B%22v_sex%22%3A%22%E6%9C%AA%E7%9F%"
        "A5%22%2C%22v_name%22%3A%22";
    ASSERT_EQ(q.substr(0, head.size()), head) << q;
    const std::string name = q.substr(head.size(), 10);
    names.insert(name);
    const std::string middle = "%22%2C%22v_birthday%22%3A%221990-03-18%22%2C%22v_email%22%3A%22";
    ASSERT_EQ(q.substr(head.size() + 10, middle.size()), middle) << q;
    // Nine characters and the seven of "@qq.com" make sixteen. The @ stands unescaped here, while
    // quotes and braces around it are percent-encoded.
    const std::string email = q.substr(head.size() + 10 + middle.size(), 16);
    EXPECT_EQ(email.substr(9), "@qq.com");
    // kJoinChannel appears as 208. The activity id 123456789012 does not fit 32 bits, so a
    // narrower type on the way would show here.
    const std::string tail =
        "%22%7D%2C%22writeChildFlag%22%3A0%2C%22activityId%22%3A123456789012%2C%22channel%22%3A208%7D"
        "&client=H5&clientVersion=9.2.0&uuid=&jsonp=jsonp_1772352000000_";
    const auto tailAt = head.size() + 10 + middle.size() + 16;
    ASSERT_EQ(q.substr(tailAt, tail.size()), tail) << q;
    // Five characters remain after the tail, the number that ends the callback name.
    EXPECT_EQ(q.size(), tailAt + tail.size() + 5);
  }
  EXPECT_EQ(names.size(), 2u);  // a fresh member name per call
}

TEST_F(JoinTest, AFailedJoinRequestIsPrintedAndGivesNoText) {
  // Resets the connection, so the call fails without any answer to read.
  platform_.tap().setResetConnections(true);
  std::string error;
  EXPECT_EQ(bindWithVender(client_, "1", "2", 12345, kJoinChannel, {}, error), std::nullopt);
  EXPECT_EQ(error.rfind("入会请求失败：", 0), 0u) << error;
}

TEST_F(JoinTest, OneShopFromPageToJoinedBeans) {
  sandbox::PlatformShop shop = sandbox::shopWith("1000077", "1000088");
  // The coupon rule comes first to show that it is passed over: the decision below takes 20 beans
  // and activity 9001 from the second rule.
  shop.rules = sandbox::Json::array({sandbox::couponRule(), sandbox::beanRule(20, 9001)});
  platform_.addShop(shop);
  std::string error;
  // Each step has its own header profile: "mall" for the page, "mh5" for the offer query and
  // "JDApp" for the join.
  const auto venderId = getVenderId(client_, "1000077", *setHeaders(endpoints_, "", "mall"), error);
  ASSERT_TRUE(venderId) << error;
  const run::OfferOutcome offer = run::queryOffer(
      context_, *venderId, *setHeaders(endpoints_, joining_.cookie(), "mh5"), "1000077", joining_.nickname.value(), 1);
  ASSERT_EQ(offer.decision, (OfferDecision{OfferVerdict::Join, 9001, 20, true}));
  const auto answer = bindWithVender(client_, *venderId, "1000077", offer.decision->activityId, kJoinChannel,
                                     *setHeaders(endpoints_, joining_.cookie(), "JDApp"), error);
  const JoinResult result = getResult(console_, answer, joining_.nickname.value(), 1);
  EXPECT_TRUE(result.joined);
  // The capture is not emptied along the way, so this is the whole output in order: the offer line
  // from queryOffer, then the two lines from getResult.
  EXPECT_EQ(printed(),
            "\t└账号1【加入者】测试旗舰店:入会赠送【20豆】，可入会\n"
            "\t\t└账号1【加入者】:加入店铺会员成功\n"
            "\t\t\t└京豆:20 \n");
}

}  // namespace
}  // namespace morvane::platform
