#include "push/channel_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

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

}  // namespace
}  // namespace morvane::push
