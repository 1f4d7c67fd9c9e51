#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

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

TEST(FilesTest, ReplaceKeepsPermissionsAndFollowsLinks) {
  testkit::TempDir dir;
  namespace fs = std::filesystem;
  dir.write("secret.ini", "old");
  fs::permissions(dir.path() / "secret.ini", fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink("secret.ini", dir.path() / "link.ini");  // a relative link
  fs::create_symlink(dir.path() / "link.ini", dir.path() / "chain.ini");
  std::string error;
  ASSERT_TRUE(replaceFile(dir.pwd() + "chain.ini", "new", error)) << error;
  EXPECT_EQ(dir.read("secret.ini"), "new");
  EXPECT_TRUE(fs::is_symlink(dir.path() / "chain.ini"));
  EXPECT_TRUE(fs::is_symlink(dir.path() / "link.ini"));
  EXPECT_EQ(fs::status(dir.path() / "secret.ini").permissions(), fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 3);
  // A link whose target does not exist yet gets the target created.
  fs::create_symlink("later.json", dir.path() / "dangling.json");
  ASSERT_TRUE(replaceFile(dir.pwd() + "dangling.json", "{}", error)) << error;
  EXPECT_EQ(dir.read("later.json"), "{}");
}

TEST(FilesTest, StaleTemporariesOfDeadProcessesAreRemovedAndOthersKept) {
  testkit::TempDir dir;
  // A child that has ended: its id names no running process.
  const pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  const std::string dead = std::to_string(child);
  const std::string alive = std::to_string(::getppid());
  const std::string own = std::to_string(::getpid());
  for (const std::string& name : std::vector<std::string>{
           "memory.json.tmp-" + dead + "-0", "memory.json.tmp-" + own + "-3", "memory.json.tmp-" + alive + "-1",
           "memory.json.tmp-x-1", "other.json.tmp-" + dead + "-0", "memory.json"}) {
    dir.write(name, "{");
  }
  EXPECT_EQ(removeStaleTemporaries(dir.pwd() + "memory.json"), 2);
  EXPECT_FALSE(dir.exists("memory.json.tmp-" + dead + "-0"));
  EXPECT_FALSE(dir.exists("memory.json.tmp-" + own + "-3"));
  for (const std::string& kept : std::vector<std::string>{"memory.json.tmp-" + alive + "-1", "memory.json.tmp-x-1",
                                                          "other.json.tmp-" + dead + "-0", "memory.json"}) {
    EXPECT_TRUE(dir.exists(kept)) << kept;
  }
}

TEST(SystemTest, GbkTextBecomesUtf8AndBrokenGbkIsRefused) {
  EXPECT_EQ(gbkToUtf8("[main]\n\xB2\xE2\xCA\xD4"), "[main]\n测试");
  EXPECT_EQ(gbkToUtf8("\xB2"), std::nullopt);
}

}  // namespace
}  // namespace morvane::sys
