#include "settings/version.h"

#include <gtest/gtest.h>
#include <re2/re2.h>

#include <fstream>
#include <iterator>

#include "text/json.h"

namespace morvane::settings {
namespace {

// The version is written once, in project(VERSION): the program shows it as
// "v" and three numbers, and the notice the maker publishes names the same.
TEST(VersionTest, TheProgramAndThePublishedNoticeNameTheProjectsVersion) {
  EXPECT_TRUE(re2::RE2::FullMatch(kVersion, R"(v(0|[1-9][0-9]*)\.(0|[1-9][0-9]*)\.(0|[1-9][0-9]*))")) << kVersion;
  std::ifstream in(std::string(MORVANE_SOURCE_DIR) + "/publish/notice.json", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto notice = text::parseJson(text);
  ASSERT_TRUE(notice);
  EXPECT_EQ(text::textMember(*notice, "version"), kVersion) << "publish/notice.json";
}

}  // namespace
}  // namespace morvane::settings
