/*
 * Checks the text helpers one by one: UTF-8 validation and counting, line splitting, JSON nesting,
 * percent-encoding, replacement of unprintable characters, and number formatting and parsing. Most
 * tests walk a local table that pairs an input with its exact expected result, and most of these
 * add the input to a failure message. No test shares state with another, so they can run in any
 * order and a new case is one more row.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "text/decimal.h"
#include "text/json_depth.h"
#include "text/lines.h"
#include "text/percent.h"
#include "text/printable.h"
#include "text/utf8.h"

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
    // Malformed input still gets a count: each byte that belongs to no valid character counts as
    // one. The three surrogate bytes give 3, and a bad lead byte followed by "(" gives 2.
    EXPECT_EQ(countCodePoints(c.bytes), c.codePoints) << c.bytes;
  }
}

TEST(LinesTest, EachBreakKindEndsOneLineAndAFinalBreakGivesAnEmptyLine) {
  struct Case {
    std::string text;
    std::vector<std::string_view> lines;
  };
  // CR, LF and CRLF each end one line, with CRLF taken as a pair. In "1\r\r\n2" the first CR ends
  // "1" and the CRLF then ends an empty line, so three lines result.
  const Case cases[] = {
      {"", {""}},
      {"\n", {"", ""}},
      {"1\n2", {"1", "2"}},
      {"1\r\n2\r\n", {"1", "2", ""}},
      {"1\r2\r", {"1", "2", ""}},
      {"1\r\r\n2", {"1", "", "2"}},
      {"1\n\n2", {"1", "", "2"}},
      {" 1 \t\n", {" 1 \t", ""}},  // nothing trimmed
  };
  for (const Case& c : cases) EXPECT_EQ(splitLines(c.text), c.lines) << c.text;
}

TEST(JsonDepthTest, CountsBracketsOutsideStringsOnly) {
  struct Case {
    std::string json;
    std::size_t limit;
    bool within;
  };
  // The limit is inclusive. The nested object opens {, [, { and [ before closing anything, so
  // depth 4 passes with limit 4 and fails with 3. The last two rows hold kMaxJsonDepth to at least
  // 256 and below 300.
  const Case cases[] = {
      {"{}", 1, true},
      {"[[]]", 1, false},
      {R"({"a":[1,{"b":[]}]})", 4, true},
      {R"({"a":[1,{"b":[]}]})", 3, false},
      {R"({"a":"[[[[\"[[[["})", 1, true},  // brackets in a string, after an escaped quote
      {"]]]][[", 2, true},                 // stray closers do not lower the count below zero
      {std::string(300, '[') + std::string(300, ']'), kMaxJsonDepth, false},
      {std::string(256, '[') + std::string(256, ']'), kMaxJsonDepth, true},
  };
  // The failure message is cut to 40 characters because the longest inputs have 600.
  for (const Case& c : cases) EXPECT_EQ(jsonNestingWithin(c.json, c.limit), c.within) << c.json.substr(0, 40);
}

TEST(PercentTest, AnAddressHasBlanksNonAsciiAndControlCharactersEncodedOnly) {
  // A percent sign stays only when two hex digits follow, so %41 is not encoded twice while %zz
  // becomes %25zz. The delimiters ?, =, & and # pass through unchanged.
  EXPECT_EQ(percentEncodeAddress("https://h/p a?x=京&y=%41%zz\x01#f"), "https://h/p%20a?x=%E4%BA%AC&y=%41%25zz%01#f");
}

TEST(PrintableTest, ControlCharactersBecomeReplacementCharacters) {
  const std::string r = "\xEF\xBF\xBD";
  struct Case {
    std::string text;
    Layout layout;
    std::string shown;
  };
  // Drop also replaces tab, CR and LF, while Keep leaves these three alone; neither deletes
  // anything. A C1 control takes two bytes in UTF-8 but yields one replacement character. The
  // explicit length 3 keeps the NUL inside its string.
  const Case cases[] = {
      {"Jack(JD) 京东", Layout::Drop, "Jack(JD) 京东"},
      {"\x1B[2J\x1B]0;title\x07x", Layout::Drop, r + "[2J" + r + "]0;title" + r + "x"},
      {"a\nb\tc\r\x7F", Layout::Drop, "a" + r + "b" + r + "c" + r + r},
      {"a\nb\tc\r\n\x1B", Layout::Keep, "a\nb\tc\r\n" + r},
      {"\xC2\x9B"
       "2J \xC2\xA0 \xC2\x80",
       Layout::Drop, r + "2J \xC2\xA0 " + r},  // C1 controls, not a no-break space
      {std::string("a\0b", 3), Layout::Keep, "a" + r + "b"},
  };
  for (const Case& c : cases) EXPECT_EQ(printable(c.text, c.layout), c.shown) << c.text;
}

TEST(PrintableTest, FileNamesLoseDirectionAndZeroWidthCharacters) {
  const std::string r = "\xEF\xBF\xBD";
  // Direction and zero-width characters vanish without a trace, whereas control characters, tab
  // included, become U+FFFD. The row of neighbours pins the edges of the removed ranges: U+200A,
  // U+2010, U+202F and U+2065 must survive.
  const std::pair<std::string, std::string> cases[] = {
      {"可退会账号【甲】.txt", "可退会账号【甲】.txt"},
      {"\xE2\x80\xAEtxt.exe", "txt.exe"},  // U+202E
      {"a\xE2\x80\xAA\xE2\x80\xAB\xE2\x80\xAC\xE2\x80\xAD"
       "b",
       "ab"},  // U+202A..U+202D
      {"a\xE2\x81\xA6\xE2\x81\xA7\xE2\x81\xA8\xE2\x81\xA9"
       "b",
       "ab"},  // U+2066..U+2069
      {"a\xE2\x80\x8B\xE2\x80\x8C\xE2\x80\x8D\xE2\x80\x8E\xE2\x80\x8F"
       "b",
       "ab"},  // U+200B..U+200F
      {"a\xE2\x80\x8A\xE2\x80\x90\xE2\x80\xAF\xE2\x81\xA5"
       "b",
       "a\xE2\x80\x8A\xE2\x80\x90\xE2\x80\xAF\xE2\x81\xA5"
       "b"},  // their neighbours stay
      {"a\x1B]0;t\x07\tb", "a" + r + "]0;t" + r + r + "b"},
  };
  for (const auto& [name, shown] : cases) EXPECT_EQ(printableFileName(name), shown) << name;
}

TEST(DecimalTest, FormatsShortestWithAtLeastOneDecimalPlace) {
  struct Case {
    double value;
    const char* text;
  };
  // Fixed notation reaches down to 0.0001, and 1e-05 already takes an exponent of at least two
  // digits. The added ".0" belongs to fixed notation only: 100.0 keeps it, 1e+16 has none.
  const Case cases[] = {
      {0.5, "0.5"},
      {1.0, "1.0"},
      {0.0, "0.0"},
      {-2.0, "-2.0"},
      {27.03, "27.03"},
      {100.0, "100.0"},
      {0.1, "0.1"},
      {1e-05, "1e-05"},
      {0.0001, "0.0001"},
      {1e16, "1e+16"},
      {123456789012345.6, "123456789012345.6"},
      {2.5e-07, "2.5e-07"},
      {1e22, "1e+22"},
  };
  for (const Case& c : cases) EXPECT_EQ(formatDecimal(c.value), c.text);
}

TEST(DecimalTest, ReadsNumbersAndRefusesTheRest) {
  EXPECT_EQ(parseWholeNumber(" 30 "), 30);
  EXPECT_EQ(parseWholeNumber("-4"), -4);
  EXPECT_EQ(parseWholeNumber("+7"), 7);
  // The last entry exceeds the 64-bit range and must be refused, not clamped. Blanks are accepted
  // around a number but not inside it, and only one sign may lead.
  for (const char* bad : {"", " ", "1.5", "abc", "3 0", "+-1", "99999999999999999999"}) {
    EXPECT_FALSE(parseWholeNumber(bad).has_value()) << bad;
  }
  EXPECT_EQ(parseDecimal("0.5"), 0.5);
  EXPECT_EQ(parseDecimal(" 2 "), 2.0);
  EXPECT_EQ(parseDecimal("1e-3"), 0.001);
  EXPECT_EQ(parseDecimal("-1"), -1.0);
  // The words inf and nan are refused although the standard library's parsers accept them. A
  // trailing unit refuses the whole text instead of yielding 0.5.
  for (const char* bad : {"", "abc", "inf", "nan", "1,5", "0.5s"}) {
    EXPECT_FALSE(parseDecimal(bad).has_value()) << bad;
  }
}

}  // namespace
}  // namespace morvane::text
