/*
 * Checks how text is made fit to show: control characters turn into U+FFFD, and file names also
 * lose characters that are invisible or change the reading direction.
 */
#include "text/printable.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace morvane::text {
namespace {

TEST(PrintableTest, ControlCharactersBecomeReplacementCharacters) {
  const std::string r = "\xEF\xBF\xBD";
  struct Case {
    std::string text;
    Layout layout;
    std::string shown;
  };
  // Layout matters only for tabs and line breaks, which Keep leaves and Drop replaces. Just the
  // control character itself is replaced, so "\x1B[2J" shows as U+FFFD and "[2J". A two-byte
  // control such as \xC2\x9B gives one mark, not two.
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
  // Removed characters leave no mark, unlike controls, tabs included. The neighbours U+200A,
  // U+2010, U+202F and U+2065 lie just outside the removed ranges and catch a bound that is off by
  // one.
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

}  // namespace
}  // namespace morvane::text
