#include "text/gbk.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace morvane::text {
namespace {

// The cases glibc's iconv decided the same way (the table is its character map).
TEST(GbkTest, GbkTextBecomesUtf8AndBrokenGbkIsRefused) {
  struct Case {
    std::string bytes;
    std::optional<std::string> text;
  };
  const Case cases[] = {
      {"", ""},
      {"[main]\n\xB2\xE2\xCA\xD4", "[main]\n测试"},
      {"\xD2\xBB", "一"},
      {"\x81\x40", "丂"},            // the first pair
      {"\xFE\x4F", "\xEF\xA8\xA9"},  // the last lead: U+FA29
      {"\xA1\xA1", "\xE3\x80\x80"},  // the ideographic space
      {"\x80", "€"},                 // the one single byte above 0x7F
      {"\xB2", std::nullopt},        // a pair cut short
      {"\xB2\x7F", std::nullopt},    // a trail that cannot be one
      {"\xB2\xFF", std::nullopt},
      {"\xFF\xA1", std::nullopt},      // a lead that cannot be one
      {"\xA2\xA0", std::nullopt},      // a pair that means nothing
      {"\xEF\xBB\xBF", std::nullopt},  // UTF-8 is no GBK here
  };
  for (const Case& c : cases) EXPECT_EQ(gbkToUtf8(c.bytes), c.text) << testing::PrintToString(c.bytes);
}

}  // namespace
}  // namespace morvane::text
