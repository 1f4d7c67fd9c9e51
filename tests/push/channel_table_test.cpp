#include "push/channel_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "settings/keys.h"

namespace morvane::push {
namespace {

// A row left half written compiles (its missing functions are null): every
// row names itself, its settings and all four of its functions, and no name,
// label or key of a channel's own section stands twice.
TEST(ChannelTableTest, EveryRowIsWholeAndEveryNameIsOnce) {
  std::set<std::string_view> names, labels;
  std::set<std::string_view> sectionKeys;
  for (const Channel* channel : channels()) {
    ASSERT_NE(channel, nullptr);
    const std::string name(channel->name);
    EXPECT_TRUE(names.insert(channel->name).second) << name;
    EXPECT_TRUE(labels.insert(channel->label).second) << name;
    EXPECT_FALSE(channel->section.empty()) << name;
    EXPECT_FALSE(channel->keys[0].empty()) << name;
    EXPECT_NE(channel->configured, nullptr) << name;
    EXPECT_NE(channel->limit, nullptr) << name;
    EXPECT_NE(channel->pace, nullptr) << name;
    EXPECT_NE(channel->send, nullptr) << name;
    if (channel->section == "main") continue;
    for (const std::string_view key : channel->keys) {
      if (!key.empty()) {
        EXPECT_TRUE(sectionKeys.insert(key).second) << name << " " << key;
      }
    }
  }
  EXPECT_EQ(channelNamed("wecom_app"), channels()[2]);
  EXPECT_EQ(channelNamed("wecom"), nullptr);
}

// What the pages say of a channel (its row's docs, which the channels'
// table is generated from) names every key it reads, and its service's
// address where it has one (where it sends, or the default of a setting).
TEST(ChannelTableTest, EveryRowsDocsNameItsKeysAndItsAddress) {
  for (const Channel* channel : channels()) {
    const std::string name(channel->name);
    EXPECT_FALSE(channel->docs.name.empty()) << name;
    for (std::size_t i = 0; i < channel->keys.size(); ++i) {
      const std::string_view key = channel->keys[i];
      if (key.empty()) {
        EXPECT_TRUE(channel->docs.samples[i].empty()) << name << ": a sample value for no key";
        continue;
      }
      EXPECT_NE(channel->docs.settings.find("`" + std::string(key) + "`"), std::string_view::npos)
          << name << " " << key;
    }
    if (!channel->service.address.empty()) {
      const std::string row = std::string(channel->docs.settings) + " " + std::string(channel->docs.sentTo);
      EXPECT_NE(row.find(channel->service.address), std::string::npos) << name;
    }
  }
}

}  // namespace
}  // namespace morvane::push
