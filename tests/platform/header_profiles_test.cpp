/*
 * Checks that a profile name selects a fixed, ordered set of headers whose hosts come from the
 * Endpoints passed in, and that an unknown name gives none.
 */
#include "platform/header_profiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morvane::platform {
namespace {

TEST(HeaderProfilesTest, ProfilesHoldTheirHeadersInOrder) {
  // The hosts all differ, so an expected value such as api.test can come from one field alone.
  const Endpoints endpoints{"shop.test", "member.test", "api.test", "me.test", "home.test"};
  const auto names = [](const net::Headers& headers) {
    std::vector<std::string> out;
    for (const auto& h : headers) out.push_back(h.first);
    return out;
  };
  const auto mall = setHeaders(endpoints, "pt_key=x;", "mall");
  ASSERT_TRUE(mall);
  // No Cookie is expected here, although one is passed in.
  EXPECT_EQ(names(*mall), (std::vector<std::string>{"Accept", "Host", "User-Agent", "Accept-Language",
                                                    "Accept-Encoding", "Connection"}));
  EXPECT_EQ((*mall)[1].second, "shop.test");
  const auto app = setHeaders(endpoints, "pt_key=x;", "JDApp");
  const auto h5 = setHeaders(endpoints, "pt_key=x;", "mh5");
  ASSERT_TRUE(app && h5);
  const std::vector<std::string> appNames = {"Cookie",          "Accept", "Connection", "Referer",
                                             "Accept-Encoding", "Host",   "User-Agent", "Accept-Language"};
  EXPECT_EQ(names(*app), appNames);
  EXPECT_EQ(names(*h5), appNames);
  EXPECT_EQ((*app)[0].second, "pt_key=x;");
  EXPECT_EQ((*app)[3].second, "https://member.test/shopcard/?");
  EXPECT_EQ((*app)[5].second, "api.test");
  // rfind with position 0 matches at the start or not at all, so this pins the prefix and leaves
  // the rest of the User-Agent open.
  EXPECT_EQ((*app)[6].second.rfind("jdapp;iPhone;9.4.8;14.3;", 0), 0u);
  // The two profiles share their header names and order; the User-Agent is what must tell them
  // apart.
  EXPECT_NE((*h5)[6].second, (*app)[6].second);
  EXPECT_FALSE(setHeaders(endpoints, "", "other"));
  EXPECT_EQ(names(userInfoHeaders(endpoints, "c")), appNames);
  EXPECT_EQ(userInfoHeaders(endpoints, "c")[3].second, "https://home.test/myJd/home.action");
}

}  // namespace
}  // namespace morvane::platform
