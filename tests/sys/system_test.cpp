/*
 * Checks gbkToUtf8 on ASCII mixed with two-byte characters, and on a lone first byte.
 */
#include "sys/system.h"

#include <gtest/gtest.h>

namespace morvane::sys {
namespace {

TEST(SystemTest, GbkTextBecomesUtf8AndBrokenGbkIsRefused) {
  EXPECT_EQ(gbkToUtf8("[main]\n\xB2\xE2\xCA\xD4"), "[main]\n测试");
  EXPECT_EQ(gbkToUtf8("\xB2"), std::nullopt);
}

}  // namespace
}  // namespace morvane::sys
