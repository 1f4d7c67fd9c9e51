/*
 * Draws 200 rounds from one shared generator and checks each string's length, alphabet and lack of
 * repeated characters, then the prefix that callbackName() builds from its timestamp argument.
 */
#include "platform/random_draws.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

namespace morvane::platform {
namespace {

TEST(RandomDrawsTest, DrawsFollowTheirShapesWithoutRepetition) {
  sys::Random random(7);
  const auto distinct = [](const std::string& s) { return std::set<char>(s.begin(), s.end()).size() == s.size(); };
  for (int i = 0; i < 200; ++i) {
    const std::string callback = callbackNumber(random);
    ASSERT_EQ(callback.size(), 5u);
    EXPECT_TRUE(callback[0] >= '1' && callback[0] <= '9');
    // The leading digit stays out of this check, as it may return later: "11234" passes.
    EXPECT_TRUE(distinct(callback.substr(1))) << callback;
    const std::string name = memberName(random);
    ASSERT_EQ(name.size(), 10u);
    EXPECT_TRUE(distinct(name)) << name;
    for (const char c : name) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)));
    const std::string email = memberEmail(random);
    ASSERT_EQ(email.find('@'), 9u);
    // Characters 1 to 8 end right before the '@' at index 9; the first character may recur among
    // them.
    EXPECT_TRUE(distinct(email.substr(1, 8))) << email;
    EXPECT_EQ(email.substr(10), "qq.com");
  }
  EXPECT_EQ(callbackName(random, 1772352000000).rfind("jsonp_1772352000000_", 0), 0u);
}

}  // namespace
}  // namespace morvane::platform
