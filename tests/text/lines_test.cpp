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

}  // namespace
}  // namespace morvane::text
