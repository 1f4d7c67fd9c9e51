/*
 * Checks what parseJson() does with damaged text: broken characters inside a string are replaced
 * and the rest is still read, while text that is not whole JSON gives no value.
 */
#include "text/json.h"

#include <gtest/gtest.h>

namespace morvane::text {
namespace {

// A broken character reads as U+FFFD and the rest of the answer as it is.
TEST(JsonTest, BrokenCharactersReadAsReplacementCharacters) {
  struct Case {
    const char* what;
    std::string text;
    std::string name;  // the "n" member as read
  };
  const std::string fffd = "\xEF\xBF\xBD";
  const Case cases[] = {
      {"a lone high surrogate", R"({"n":"a\ud83db"})", "a" + fffd + "b"},
      {"a lone high surrogate at the end", R"({"n":"a\ud83d"})", "a" + fffd},
      {"a lone low surrogate", R"({"n":"\ude00x"})", fffd + "x"},
      {"a high surrogate before another escape", R"({"n":"\ud83d\u0041"})", fffd + "A"},
      {"two high surrogates", R"({"n":"\ud83d\ud83d\ude00"})", fffd + "\xF0\x9F\x98\x80"},
      {"a whole pair stays", R"({"n":"\ud83d\ude00"})", "\xF0\x9F\x98\x80"},
      {"an escaped backslash is no escape", R"({"n":"\\ud83d"})", "\\ud83d"},
      {"a byte that is no UTF-8",
       "{\"n\":\"a\xFF"
       "b\"}",
       "a" + fffd + "b"},
      {"a cut sequence", "{\"n\":\"\xE4\xBD\"}", fffd},
      {"both at once", "{\"n\":\"\xC0\\udc00\"}", fffd + fffd},
  };
  for (const Case& c : cases) {
    const auto value = parseJson(c.text);
    // Stops the test here on a failed parse, since the next line dereferences the value.
    ASSERT_TRUE(value) << c.what;
    EXPECT_EQ(textMember(*value, "n"), c.name) << c.what;
  }
}

TEST(JsonTest, TextsThatAreNoJsonStayRefused) {
  // A stray byte after the closing brace is still an error, as is an escape with three digits.
  for (const char* text : {"", "{", R"({"n":"\ud83"})", R"({"n":"\x"})", "{\"n\":\"a\"}\xFF", "jsonp_1("}) {
    EXPECT_FALSE(parseJson(text)) << text;
  }
}

}  // namespace
}  // namespace morvane::text
