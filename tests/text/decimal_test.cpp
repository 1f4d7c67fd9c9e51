/*
 * Checks how doubles are printed, and that the parsers give a number only when the whole text,
 * apart from blanks around it, is one.
 */
#include "text/decimal.h"

#include <gtest/gtest.h>

#include <string>

namespace morvane::text {
namespace {

TEST(DecimalTest, FormatsShortestWithAtLeastOneDecimalPlace) {
  struct Case {
    double value;
    const char* text;
  };
  // The cases sit on both sides of the switch to exponents: 0.0001 stays plain but 1e-05 does not,
  // and 1e16 is written "1e+16" without ".0".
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
  // The twenty nines exceed a 64-bit integer, so overflow gives no value instead of a clipped one.
  for (const char* bad : {"", " ", "1.5", "abc", "3 0", "+-1", "99999999999999999999"}) {
    EXPECT_FALSE(parseWholeNumber(bad).has_value()) << bad;
  }
  EXPECT_EQ(parseDecimal("0.5"), 0.5);
  EXPECT_EQ(parseDecimal(" 2 "), 2.0);
  EXPECT_EQ(parseDecimal("1e-3"), 0.001);
  EXPECT_EQ(parseDecimal("-1"), -1.0);
  for (const char* bad : {"", "abc", "inf", "nan", "1,5", "0.5s"}) {
    EXPECT_FALSE(parseDecimal(bad).has_value()) << bad;
  }
}

}  // namespace
}  // namespace morvane::text
