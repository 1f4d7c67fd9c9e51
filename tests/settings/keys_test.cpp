#include "settings/keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

namespace morvane::settings {
namespace {

// A row left half written compiles: every key of the file has its texts for
// the docs and the usage text, every name stands once, each order names rows
// that exist, the environment examines every row, and a panel's name stands
// for a key of the file.
TEST(KeysTest, EveryRowIsWholeAndEveryOrderNamesRowsOnce) {
  std::set<std::string_view> names;
  for (const Key& key : keys()) {
    EXPECT_TRUE(names.insert(key.name).second) << key.name;
    EXPECT_FALSE(key.line.empty()) << key.name;
    const bool inFile = std::count(kFileOrder.begin(), kFileOrder.end(), key.name) == 1;
    EXPECT_EQ(std::count(kEnvironmentOrder.begin(), kEnvironmentOrder.end(), key.name), 1) << key.name;
    if (inFile) {
      EXPECT_FALSE(key.meaning.empty()) << key.name;
      EXPECT_FALSE(key.usage.empty()) << key.name;
      EXPECT_TRUE(key.aliasOf.empty()) << key.name;
    } else {
      EXPECT_TRUE(key.aliasOf.empty() || std::count(kFileOrder.begin(), kFileOrder.end(), key.aliasOf) == 1)
          << key.name;
      EXPECT_FALSE(key.meaning.empty() && key.aliasOf.empty()) << key.name << ": a panel's own key says what it is";
    }
    EXPECT_EQ(key.lineShowsValue, key.kind != KeyKind::Text) << key.name << ": cookies and tokens never show";
  }
  for (const std::string_view name : kFileOrder) EXPECT_NE(keyNamed(name), nullptr) << name;
  EXPECT_EQ(keys().size(), kEnvironmentOrder.size());
  EXPECT_EQ(storedAs(*keyNamed("TG_PROXY_HOST")), "TG_PROXY_IP");
  EXPECT_EQ(storedAs(*keyNamed("BARK")), "BARK");
  EXPECT_EQ(keyNamed("bark"), nullptr);  // the file's readers match the letter case themselves
}

}  // namespace
}  // namespace morvane::settings
