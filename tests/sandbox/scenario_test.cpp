// The scenario file of morvane-sandbox: every fault names the file and the
// place; the shipped demo world reads and holds every outcome the walk knows.
#include <gtest/gtest.h>

#include <set>

#include "sandbox/scenario.h"

namespace morvane::sandbox {
namespace {

// Gives the message of the ScenarioError, or a marker when the text is accepted. The marker cannot
// pass for an expected message, as those start with "world.json: ". An exception of another type
// is not caught and fails the test.
std::string failureOf(const std::string& text) {
  try {
    parseScenario(text, "world.json");
  } catch (const ScenarioError& error) {
    return error.what();
  }
  return "(no failure)";
}

TEST(ScenarioTest, EveryFaultNamesTheFileAndThePlace) {
  const std::string account = R"({"pin": "jd_a", "nickname": "甲"})";
  // Puts the shop next to a valid account, so that the fault lies in the shop. The argument is
  // pasted into the array as it is; two shops with a comma between them work too, as the duplicate
  // case uses.
  const auto withShop = [&](const std::string& shop) {
    return R"({"accounts": [)" + account + R"(], "shops": [)" + shop + "]}";
  };
  const std::pair<std::string, std::string> cases[] = {
      {"{\n  \"accounts\": [\n    {\"pin\": \"a\",,}\n", "world.json: line 3, column 17: not JSON: "},
      {"[]", "world.json: top level: must be an object"},
      {R"({"accounts": [], "shops": []})", "world.json: accounts: needs at least one account"},
      {R"({"accounts": [{"pin": "a"}], "shops": []})",
       "world.json: accounts[0]: needs either a \"nickname\" or \"expired\": true"},
      {R"({"accounts": [{"pin": "a;b", "expired": true}], "shops": []})",
       "world.json: accounts[0].pin: a pin may hold no spaces, controls or any of ; & = ,"},
      {R"({"accounts": [{"pin": "a", "expired": true}, {"pin": "a", "nickname": "x"}], "shops": []})",
       "world.json: accounts[1].pin: given twice"},
      {R"({"accounts": [{"pin": "a", "expired": true}], "shop": []})",
       "world.json: top level: unknown member \"shop\""},
      {withShop(R"({"shopId": "1"})"), "world.json: shops[0]: needs a \"venderId\" (null: the shop page shows none)"},
      {withShop(R"({"shopId": "1", "venderId": "2x"})"), "world.json: shops[0].venderId: must be digits (or null)"},
      {withShop(R"({"shopId": "1", "venderId": "2", "gifts": [{"beans": 1.5}]})"),
       "world.json: shops[0].gifts[0].beans: must be a whole number from 0 to 1000000"},
      {withShop(R"({"shopId": "1", "venderId": "2", "gifts": [{"beans": 5, "coupon": "券"}]})"),
       "world.json: shops[0].gifts[0]: needs either \"beans\" or \"coupon\""},
      {withShop(R"({"shopId": "1", "venderId": "2", "gifts": [{"bean": 5}]})"),
       "world.json: shops[0].gifts[0]: unknown member \"bean\""},
      {withShop(R"({"shopId": "1", "venderId": "2"}, {"shopId": "1", "venderId": "3"})"),
       "world.json: shops[1].shopId: given twice"},
      {withShop(R"({"shopId": "1", "venderId": "2", "members": ["jd a"]})"),
       "world.json: shops[0].members[0]: a pin may hold no spaces, controls or any of ; & = ,"},
      {R"({"accounts": [)" + account + R"(], "shops": [], "notice": {"isEnabled": 100}})",
       "world.json: notice: unknown member \"isEnabled\""},
      {std::string(300, '[') + std::string(300, ']'), "world.json: top level: nested too deeply"},
  };
  for (const auto& [text, expected] : cases) {
    // The prefix alone is compared, because the JSON case ends in a parser's own words, which are
    // not fixed here.
    EXPECT_EQ(failureOf(text).substr(0, expected.size()), expected) << text;
  }
}

TEST(ScenarioTest, TheDemoWorldReadsAndHoldsEveryOutcome) {
  const Scenario world = readScenario(MORVANE_SOURCE_DIR "/sandbox/demo-world.json");
  ASSERT_EQ(world.accounts.size(), 3U);
  EXPECT_EQ(world.accounts[2].nickname, std::nullopt);  // one login has expired
  // The sizes have to agree, so the published list neither drops a shop nor adds one.
  EXPECT_EQ(world.publishedList.size(), world.shops.size());
  // Collects a label for each situation found. One shop may add several, and repeats collapse in
  // the set.
  std::set<std::string> kinds;
  for (const PlatformShop& shop : world.shops) {
    if (!shop.venderId) kinds.insert("no vendor id");
    if (!shop.members.empty()) kinds.insert("member already");
    if (!shop.refusedPins.empty()) kinds.insert("refused");
    if (shop.rules.empty()) kinds.insert("no gifts");
    // Starts anew for each shop, so a coupon in one shop does not colour the beans of the next.
    bool coupon = false;
    for (const Json& rule : shop.rules) {
      // A rule with prizeType 1 counts as the coupon. It is passed over before the discount is
      // read, which is done for the other rules alone.
      if (rule["prizeType"] == 1) {
        coupon = true;
        continue;
      }
      const long long beans = rule["interestsInfo"]["discount"].get<long long>();
      // The order of the rules matters: beans after a coupon in the same shop get the combined
      // label whatever their number. Otherwise 10 is the dividing value: 9 is "below", 10 is "at"
      // and 11 is "above".
      kinds.insert(coupon ? "coupon then beans" : beans < 10 ? "below" : beans == 10 ? "at" : "above");
    }
    // A single rule that is a coupon means no beans follow.
    if (coupon && shop.rules.size() == 1) kinds.insert("coupon only");
  }
  // Equality works both ways: a demo world that loses one of these nine situations fails.
  EXPECT_EQ(kinds, (std::set<std::string>{"no vendor id", "member already", "refused", "no gifts", "coupon then beans",
                                          "below", "at", "above", "coupon only"}));
}

}  // namespace
}  // namespace morvane::sandbox
