#include <gtest/gtest.h>

#include <filesystem>

#include "sys/files.h"
#include "sys/system.h"
#include "testkit/temp_dir.h"

namespace morvane::sys {
namespace {

TEST(FilesTest, ReplaceSwapsTheWholeContentAndLeavesNoTemporaryFile) {
  testkit::TempDir dir;
  const std::string path = dir.pwd() + "memory.json";
  std::string error;
  ASSERT_TRUE(replaceFile(path, "{\n    \"a\": 1\n}", error)) << error;
  ASSERT_TRUE(replaceFile(path, "{}", error)) << error;
  EXPECT_EQ(readFile(path, error), "{}");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(FilesTest, FailuresComeBackWithTheirDescription) {
  testkit::TempDir dir;
  std::string error;
  EXPECT_FALSE(readFile(dir.pwd() + "missing.txt", error));
  EXPECT_NE(error.find("missing.txt"), std::string::npos);
  error.clear();
  EXPECT_FALSE(replaceFile(dir.pwd() + "no-folder/file.txt", "x", error));
  EXPECT_NE(error.find("no-folder"), std::string::npos);
}

TEST(SystemTest, GbkTextBecomesUtf8AndBrokenGbkIsRefused) {
  EXPECT_EQ(gbkToUtf8("[main]\n\xB2\xE2\xCA\xD4"), "[main]\n测试");
  EXPECT_EQ(gbkToUtf8("\xB2"), std::nullopt);
}

}  // namespace
}  // namespace morvane::sys
