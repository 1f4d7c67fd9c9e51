/*
 * Checks the two splitters: splitLines() keeps blanks and empty lines, while listItems() trims its
 * items and drops empty ones.
 */
#include "text/lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morvane::text {
namespace {

TEST(LinesTest, EachBreakKindEndsOneLineAndAFinalBreakGivesAnEmptyLine) {
  struct Case {
    std::string text;
    std::vector<std::string_view> lines;
  };
  // Empty text is one empty line, not none. "1\r\r\n2" holds two breaks, a lone \r and then \r\n,
  // so one empty line lies between 1 and 2.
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

TEST(LinesTest, ListItemsAreTrimmedAndEmptyOnesDropped) {
  using Items = std::vector<std::string>;
  EXPECT_EQ(listItems("", ";"), Items{});
  EXPECT_EQ(listItems(" ; ;", ";"), Items{});
  EXPECT_EQ(listItems("UID_a; UID_b;", ";"), (Items{"UID_a", "UID_b"}));
  // Each character of the second argument is a separator by itself.
  EXPECT_EQ(listItems("a@x.com; b@y.org,c@z.net ,", ",;"), (Items{"a@x.com", "b@y.org", "c@z.net"}));
  EXPECT_EQ(listItems("a,b", ";"), Items{"a,b"});
}

}  // namespace
}  // namespace morvane::text
