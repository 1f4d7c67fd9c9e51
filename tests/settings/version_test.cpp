#include "settings/version.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "text/json.h"

namespace morvane::settings {
namespace {

// The version is written once, in project(VERSION); the program's value and
// the notice the maker publishes both say it.
TEST(VersionTest, TheProgramAndThePublishedNoticeNameTheProjectsVersion) {
  EXPECT_EQ(std::string(kVersion), std::string("v") + MORVANE_PROJECT_VERSION);
  std::ifstream in(std::string(MORVANE_SOURCE_DIR) + "/publish/notice.json", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto notice = text::parseJson(text);
  ASSERT_TRUE(notice);
  EXPECT_EQ(text::textMember(*notice, "version"), kVersion) << "publish/notice.json";
}

}  // namespace
}  // namespace morvane::settings
