/*
 * Checks that encoding an address keeps valid escapes: "%41" stays, while "%zz" becomes "%25zz".
 */
#include "text/percent.h"

#include <gtest/gtest.h>

#include <string>

namespace morvane::text {
namespace {

TEST(PercentTest, AnAddressHasBlanksNonAsciiAndControlCharactersEncodedOnly) {
  EXPECT_EQ(percentEncodeAddress("https://h/p a?x=京&y=%41%zz\x01#f"), "https://h/p%20a?x=%E4%BA%AC&y=%41%25zz%01#f");
}

}  // namespace
}  // namespace morvane::text
