/*
 * Pins the two rules that cut the JSON out of a JSONP answer. The membership rule ignores letter
 * case, crosses lines and needs the closing ");", while the user-info rule does none of these.
 * Both step over parentheses inside JSON texts and fall back to a simpler cut when the JSON never
 * closes.
 */
#include "platform/jsonp.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace morvane::platform {
namespace {

TEST(JsonpTest, MembershipRuleTakesTheShortestFirstCaptureAcrossLinesInAnyCase) {
  struct Case {
    std::string text;
    std::optional<std::string> json;
  };
  // The capture is returned untrimmed, with its spaces and line breaks. In the row that never
  // closes, the cut falls at the first ");", which leaves {"m":"a.
  const Case cases[] = {
      {R"(jsonp_1_2({"a":1});)", R"({"a":1})"},
      {"JSONP_1_2(\n{\"a\":\n1}\n);", "\n{\"a\":\n1}\n"},
      {R"(x jsonp_1({"a":1}); jsonp_2({"b":2});)", R"({"a":1})"},  // first match only
      {R"~(jsonp_1({"m":"a);b"});)~", R"~({"m":"a);b"})~"},        // a ");" inside a text stays
      {R"~(jsonp_1({"m":"\");"});)~", R"~({"m":"\");"})~"},        // also after an escaped quote
      {R"~(jsonp_1( {"a":[1,")"]} ); jsonp_2(x);)~", R"~( {"a":[1,")"]} )~"},
      {R"~(jsonp_1({"m":"a);b");)~", R"~({"m":"a)~"},  // never closed: the plain rule
      {R"(jsonp_1("text"); tail();)", R"("text")"},
      {R"(jsonp_1(42);)", "42"},
      {R"(jsonp_1({"a":1}))", std::nullopt},  // no ";"
      {R"(callback({"a":1});)", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(cutMembershipJson(c.text), c.json) << c.text;
}

// No semicolon is needed, and a line break after the closing parenthesis does no harm; one inside
// the JSON means no match.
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

}  // namespace
}  // namespace morvane::platform
