// The platform client's pure parts: JSONP cutting, cookie segments and pins,
// random draws, header profiles.
#include <gtest/gtest.h>

#include <set>

#include "platform/account_check.h"
#include "platform/header_profiles.h"
#include "platform/jsonp.h"
#include "platform/random_draws.h"
#include "text/percent.h"

namespace morvane::platform {
namespace {

// The rule looks for jsonp_ in any letter case, takes the first match in the text and returns what
// stands between its parentheses, whatever that is: an object, a text or a bare number.
TEST(JsonpTest, MembershipRuleTakesTheShortestFirstCaptureAcrossLinesInAnyCase) {
  struct Case {
    std::string text;
    std::optional<std::string> json;
  };
  // The rows with ");" inside a text show why a plain search is not enough: it would cut
  // {"m":"a);b"} short. That requires following quotes and backslashes. When the JSON never
  // closes, the plain search is what remains.
  const Case cases[] = {
      {R"(jsonp_1_2({"a":1});)", R"({"a":1})"},
      {"JSONP_1_2(\n{\"a\":\n1}\n);", "\n{\"a\":\n1}\n"},
      {R"(x jsonp_1({"a":1}); jsonp_2({"b":2});)", R"({"a":1})"},  // first match only
      {R"~(jsonp_1({"m":"a);b"});)~", R"~({"m":"a);b"})~"},        // a ");" inside a text stays
      {R"~(jsonp_1({"m":"\");"});)~", R"~({"m":"\");"})~"},        // also after an escaped quote
      {R"~(jsonp_1( {"a":[1,")"]} ); jsonp_2(x);)~", R"~( {"a":[1,")"]} )~"},
      {R"~(jsonp_1({"m":"a);b");)~", R"~({"m":"a)~"},  // never closed: the design's rule
      {R"(jsonp_1("text"); tail();)", R"("text")"},
      {R"(jsonp_1(42);)", "42"},
      {R"(jsonp_1({"a":1}))", std::nullopt},  // no ";"
      {R"(callback({"a":1});)", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(cutMembershipJson(c.text), c.json) << c.text;
}

// The name must match letter for letter. A parenthesis inside the nickname does not end the cut,
// so "Jack(JD)" survives whole. Without a closing parenthesis of its own, the answer is cut at the
// one inside the text.
TEST(JsonpTest, UserInfoRuleKeepsCaseAndStaysOnOneLine) {
  EXPECT_EQ(cutUserInfoJson(R"(GetJDUserInfoUnion({"a":1}))"), R"({"a":1})");
  EXPECT_EQ(cutUserInfoJson("GetJDUserInfoUnion({\"a\":\n1})"), std::nullopt);
  EXPECT_EQ(cutUserInfoJson(R"(getjduserinfounion({"a":1}))"), std::nullopt);
  EXPECT_EQ(cutUserInfoJson(R"~(GetJDUserInfoUnion({"nick":"Jack(JD)"}))~"), R"~({"nick":"Jack(JD)"})~");
  EXPECT_EQ(cutUserInfoJson(R"~(GetJDUserInfoUnion({"nick":"(x)"})
)~"),
            R"~({"nick":"(x)"})~");
  EXPECT_EQ(cutUserInfoJson(R"~(GetJDUserInfoUnion({"nick":"(x)")~"), R"~({"nick":"(x)~");  // never closed
}

// A segment keeps its closing semicolon, and a pin without one gives no segment at all, so a
// cookie cut off at its end is dropped instead of used with a partial pin.
TEST(CookieTest, SegmentsRunFromKeyToTheSemicolonAfterThePin) {
  struct Case {
    std::string text;
    std::vector<std::string> segments;
  };
  const Case cases[] = {
      {"pt_key=a;pt_pin=b;&pt_key=c;pt_pin=d;", {"pt_key=a;pt_pin=b;", "pt_key=c;pt_pin=d;"}},
      {"junk pt_key=a; other=1; pt_pin=b; tail&&PT_KEY=c;PT_PIN=d;x",
       {"pt_key=a; other=1; pt_pin=b;", "PT_KEY=c;PT_PIN=d;"}},
      {"pt_key=a;pt_pin=b", {}},  // the pin is never closed
      {"pt_key=a;\npt_pin=b;", {"pt_key=a;\npt_pin=b;"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(cutCookieSegments(c.text), c.segments) << c.text;
}

// Decoding never fails outright: bad escapes stay as text and bad UTF-8 turns into U+FFFD. No
// value at all means that pt_pin was not found in this exact letter case.
TEST(CookieTest, PinsArePercentDecodedAsUtf8) {
  struct Case {
    std::string segment;
    std::optional<std::string> pin;
  };
  const Case cases[] = {
      {"pt_key=a;pt_pin=jd_123;", "jd_123"}, {"pt_key=a;pt_pin=%E6%B5%8B%E8%AF%95;", "测试"},
      {"pt_key=a;pt_pin=a+b%20c;", "a+b c"}, {"pt_key=a;pt_pin=%E6%B5x;", "\xEF\xBF\xBDx"},  // a cut-short sequence
      {"pt_key=a;pt_pin=%zz%;", "%zz%"},     {"PT_KEY=a;PT_PIN=b;", std::nullopt},  // the pin rule keeps letter case
  };
  for (const Case& c : cases) EXPECT_EQ(pinOf(c.segment), c.pin) << c.segment;
}

// Draws are random, so the shapes are checked over 200 rounds instead of comparing values.
TEST(RandomDrawsTest, DrawsFollowTheirShapesWithoutRepetition) {
  sys::Random random(7);
  // A set drops repeated characters, so the sizes agree only when there were none: "aab" gives 2
  // against 3.
  const auto distinct = [](const std::string& s) { return std::set<char>(s.begin(), s.end()).size() == s.size(); };
  for (int i = 0; i < 200; ++i) {
    const std::string callback = callbackNumber(random);
    ASSERT_EQ(callback.size(), 5u);
    // The first digit is never 0, which keeps the number at five digits.
    EXPECT_TRUE(callback[0] >= '1' && callback[0] <= '9');
    // The first digit is drawn apart from the rest and may come back later: 11234 passes, while
    // 12234 fails because its last four repeat the 2.
    EXPECT_TRUE(distinct(callback.substr(1))) << callback;
    const std::string name = memberName(random);
    ASSERT_EQ(name.size(), 10u);
    EXPECT_TRUE(distinct(name)) << name;
    // Letters and digits pass through percent-encoding unchanged, so the name is still ten
    // characters long in a query. The cast is needed because isalnum is undefined for negative
    // char values.
    for (const char c : name) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)));
    const std::string email = memberEmail(random);
    ASSERT_EQ(email.find('@'), 9u);
    // Leaves out the first character, which may repeat one of the eight that follow it and stand
    // before the @.
    EXPECT_TRUE(distinct(email.substr(1, 8))) << email;
    EXPECT_EQ(email.substr(10), "qq.com");
  }
  // The given time stands between the fixed prefix and the drawn part, so two calls with the same
  // time still differ by their draw.
  EXPECT_EQ(callbackName(random, 1772352000000).rfind("jsonp_1772352000000_", 0), 0u);
}

// Headers are read by position below, for example [3] for the Referer and [5] for the Host, so
// moving one in a profile breaks these checks even when its value is right.
TEST(HeaderProfilesTest, ProfilesHoldTheirHeadersInOrder) {
  const Endpoints endpoints{"shop.test", "member.test", "api.test", "me.test", "home.test"};
  const auto names = [](const net::Headers& headers) {
    std::vector<std::string> out;
    for (const auto& h : headers) out.push_back(h.first);
    return out;
  };
  const auto mall = setHeaders(endpoints, "pt_key=x;", "mall");
  ASSERT_TRUE(mall);
  // The mall profile ignores the cookie it is given, and its Host stands second instead of sixth.
  EXPECT_EQ(names(*mall), (std::vector<std::string>{"Accept", "Host", "User-Agent", "Accept-Language",
                                                    "Accept-Encoding", "Connection"}));
  EXPECT_EQ((*mall)[1].second, "shop.test");
  const auto app = setHeaders(endpoints, "pt_key=x;", "JDApp");
  const auto h5 = setHeaders(endpoints, "pt_key=x;", "mh5");
  ASSERT_TRUE(app && h5);
  const std::vector<std::string> appNames = {"Cookie",          "Accept", "Connection", "Referer",
                                             "Accept-Encoding", "Host",   "User-Agent", "Accept-Language"};
  EXPECT_EQ(names(*app), appNames);
  EXPECT_EQ(names(*h5), appNames);
  EXPECT_EQ((*app)[0].second, "pt_key=x;");
  EXPECT_EQ((*app)[3].second, "https://member.test/shopcard/?");
  EXPECT_EQ((*app)[5].second, "api.test");
  EXPECT_EQ((*app)[6].second.rfind("jdapp;iPhone;9.4.8;14.3;", 0), 0u);
  EXPECT_NE((*h5)[6].second, (*app)[6].second);
  // An unknown profile name gives no headers at all, so a caller has to check the result before
  // using it.
  EXPECT_FALSE(setHeaders(endpoints, "", "other"));
  EXPECT_EQ(names(userInfoHeaders(endpoints, "c")), appNames);
  // The user-info call shares the names and order of the app profile but builds its Referer from
  // another host, home.test instead of member.test.
  EXPECT_EQ(userInfoHeaders(endpoints, "c")[3].second, "https://home.test/myJd/home.action");
}

}  // namespace
}  // namespace morvane::platform
