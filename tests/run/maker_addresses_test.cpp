#include "run/maker_addresses.h"

#include <gtest/gtest.h>

#include <map>

#include "testkit/environment_map.h"

namespace morvane::run {
namespace {

// A user behind a blocked host keeps mirrors of their own: each variable
// takes a list, tried in order; unset, the built-in list serves.
TEST(MakerAddressesTest, EachVariableTakesAListOfAddresses) {
  struct Case {
    std::string value;
    std::vector<std::string> notice;
  };
  const Case cases[] = {
      {"https://a.example/notice.json", {"https://a.example/notice.json"}},
      {"https://a.example/n.json https://b.example/n.json", {"https://a.example/n.json", "https://b.example/n.json"}},
      {" https://a.example/n.json,https://b.example/n.json ,\thttps://c.example/n.json ",
       {"https://a.example/n.json", "https://b.example/n.json", "https://c.example/n.json"}},
  };
  for (const Case& c : cases) {
    const std::map<std::string, std::string> variables{{"MORVANE_NOTICE_URL", c.value},
                                                       {"MORVANE_SHOPLIST_URL", c.value}};
    const MakerAddresses addresses = makerAddressesFromEnvironment(testkit::environmentOf(variables));
    EXPECT_EQ(addresses.notice(), c.notice) << c.value;
    EXPECT_EQ(addresses.shopList(), c.notice) << c.value;
  }
  const std::map<std::string, std::string> none;
  const MakerAddresses builtIn = makerAddressesFromEnvironment(testkit::environmentOf(none));
  ASSERT_EQ(builtIn.notice().size(), 2u);
  EXPECT_TRUE(builtIn.notice()[0].starts_with("https://"));
  EXPECT_TRUE(builtIn.shopList()[1].ends_with("/publish/shopid.txt"));
}

}  // namespace
}  // namespace morvane::run
