/*
 * Checks UTF-8 validation, code point counting and cutting a text to a number of characters, by
 * comparing results with fixed byte strings.
 */
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace morvane::text {
namespace {

TEST(Utf8Test, ValidatesAndCountsCodePoints) {
  struct Case {
    std::string bytes;
    bool valid;
    std::size_t codePoints;
  };
  const Case cases[] = {
      {"", true, 0},
      {"abc", true, 3},
      {"京东", true, 2},              // 6 bytes, 2 characters
      {"\xF0\x9F\x98\x80", true, 1},  // beyond U+FFFF
      {"\xEF\xBB\xBF"
       "a",
       true, 2},                   // byte-order mark counts
      {"\xC3\x28", false, 2},      // bad continuation
      {"\xC0\xAF", false, 2},      // overlong "/"
      {"\xED\xA0\x80", false, 3},  // surrogate
      {"\xE4\xBA", false, 2},      // cut short
      {"\xB0\xA1", false, 2},      // GBK bytes
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isValidUtf8(c.bytes), c.valid) << c.bytes;
    // The count is also checked for invalid bytes, so it must not depend on validation having
    // passed.
    EXPECT_EQ(countCodePoints(c.bytes), c.codePoints) << c.bytes;
  }
}

TEST(Utf8Test, FirstCharactersNeverCutsACharacter) {
  EXPECT_EQ(firstCharacters("京东开卡", 2), "京东");
  // The limit counts characters, not bytes: 2 keeps "a" and the whole four-byte character. The
  // literal is split because "b" is a hex digit and would extend the \x80 escape.
  EXPECT_EQ(firstCharacters("a\xF0\x9F\x98\x80"
                            "b",
                            2),
            "a\xF0\x9F\x98\x80");
  EXPECT_EQ(firstCharacters("短", 20), "短");
  EXPECT_EQ(firstCharacters("abc", 0), "");
}

}  // namespace
}  // namespace morvane::text
