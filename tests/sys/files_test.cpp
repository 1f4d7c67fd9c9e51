/*
 * Exercises the file helpers on real files in a temporary folder, using POSIX calls for the pipes,
 * child processes and ids that some cases need. The helpers report failure through their return
 * value and describe it in a string passed by the caller; readFile can also give the kind of
 * fault. Several tests reuse that string, so it is cleared wherever an old message could satisfy a
 * later check.
 */
#include "sys/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "sys/system.h"
#include "testkit/full_disk.h"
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
  // Only memory.json may remain; a leftover temporary would raise the count to 2.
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

// Folders, renames and removals, each with its failure said.
TEST(FilesTest, FoldersRenamesAndRemovalsSayWhyTheyFail) {
  testkit::TempDir dir;
  const std::string folder = dir.pwd() + "log";
  const std::string file = dir.pwd() + "a.txt";
  std::string error;
  ASSERT_TRUE(createFolder(folder, error)) << error;
  EXPECT_TRUE(createFolder(folder, error)) << error;  // already there
  EXPECT_TRUE(isFolder(folder));
  // The unnamed stream closes at the end of the statement, so the content is on disk before the
  // next call.
  std::ofstream(file) << "a";
  EXPECT_FALSE(createFolder(file, error));  // a file of that name is no folder
  EXPECT_NE(error.find("无法创建文件夹 " + file + "："), std::string::npos) << error;
  // Only the last folder of a path is created, so a missing parent is a failure.
  EXPECT_FALSE(createFolder(dir.pwd() + "missing/log", error));

  std::ofstream(dir.pwd() + "b.txt") << "b";
  std::string reason;
  ASSERT_TRUE(renameFile(file, dir.pwd() + "b.txt", reason)) << reason;  // replaces
  EXPECT_EQ(readFile(dir.pwd() + "b.txt", error), "a");
  EXPECT_FALSE(fileExists(file));
  // The source was moved away by the rename above, so there is nothing left to rename.
  EXPECT_FALSE(renameFile(file, dir.pwd() + "c.txt", reason));
  EXPECT_FALSE(reason.empty());

  EXPECT_TRUE(removeFile(dir.pwd() + "b.txt", reason)) << reason;
  EXPECT_FALSE(fileExists(dir.pwd() + "b.txt"));
  EXPECT_TRUE(removeFile(dir.pwd() + "b.txt", reason));  // not there: nothing to do
  // The failed rename left its text here, and the emptiness check below would pass on that alone.
  reason.clear();
  EXPECT_FALSE(removeFile(folder, reason));  // a folder is no file
  EXPECT_FALSE(reason.empty());
}

TEST(FilesTest, ReplaceKeepsPermissionsAndFollowsLinks) {
  testkit::TempDir dir;
  namespace fs = std::filesystem;
  dir.write("secret.ini", "old");
  // Narrower than what a new file usually gets, so a replacement that lost the old permissions
  // would show.
  fs::permissions(dir.path() / "secret.ini", fs::perms::owner_read | fs::perms::owner_write);
  fs::create_symlink("secret.ini", dir.path() / "link.ini");  // a relative link
  // Builds the chain chain.ini, link.ini, secret.ini. Writing through the first name must reach
  // the last file and leave both links as links.
  fs::create_symlink(dir.path() / "link.ini", dir.path() / "chain.ini");
  std::string error;
  ASSERT_TRUE(replaceFile(dir.pwd() + "chain.ini", "new", error)) << error;
  EXPECT_EQ(dir.read("secret.ini"), "new");
  EXPECT_TRUE(fs::is_symlink(dir.path() / "chain.ini"));
  EXPECT_TRUE(fs::is_symlink(dir.path() / "link.ini"));
  EXPECT_EQ(fs::status(dir.path() / "secret.ini").permissions(), fs::perms::owner_read | fs::perms::owner_write);
  // Three entries are the file and its two links, so no temporary was left beside them.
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
  // _exit skips the exit handlers and stream buffers that the child copied from the test program.
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  // The child has been waited for, so its id does not even name a zombie. The parent's id stands
  // for another process that is still running.
  const std::string dead = std::to_string(child);
  const std::string alive = std::to_string(::getppid());
  const std::string own = std::to_string(::getpid());
  for (const std::string& name : std::vector<std::string>{
           "memory.json.tmp-" + dead + "-0", "memory.json.tmp-" + own + "-3", "memory.json.tmp-" + alive + "-1",
           "memory.json.tmp-x-1", "other.json.tmp-" + dead + "-0", "memory.json"}) {
    dir.write(name, "{");
  }
  // The two removed are those of the dead child and of this process itself. Kept are the running
  // parent's, the one whose id is not a number, the one belonging to other.json, and memory.json.
  EXPECT_EQ(removeStaleTemporaries(dir.pwd() + "memory.json"), 2);
  EXPECT_FALSE(dir.exists("memory.json.tmp-" + dead + "-0"));
  EXPECT_FALSE(dir.exists("memory.json.tmp-" + own + "-3"));
  for (const std::string& kept : std::vector<std::string>{"memory.json.tmp-" + alive + "-1", "memory.json.tmp-x-1",
                                                          "other.json.tmp-" + dead + "-0", "memory.json"}) {
    EXPECT_TRUE(dir.exists(kept)) << kept;
  }
}

// A named pipe would block a read or an append for good, a device gives
// bytes without end, and a huge sparse file takes seconds and gigabytes to
// read: all are refused at once, by what they are.
TEST(FilesTest, WhatIsNoRegularFileOrTooLargeIsRefusedWithoutBlocking) {
  testkit::TempDir dir;
  namespace fs = std::filesystem;
  ASSERT_EQ(::mkfifo((dir.pwd() + "pipe").c_str(), 0600), 0);
  fs::create_directory(dir.path() / "folder");
  { std::ofstream sparse(dir.path() / "sparse.ini"); }
  // Gives the file a length of 1 GiB without writing data, 64 times the 16 MiB limit passed to
  // readFile below.
  fs::resize_file(dir.path() / "sparse.ini", std::uintmax_t{1} << 30);
  struct Case {
    std::string path;
    ReadFault fault;
    const char* says;
  };
  const Case cases[] = {
      {dir.pwd() + "pipe", ReadFault::NotRegularFile, "不是普通文件"},
      {dir.pwd() + "folder", ReadFault::NotRegularFile, "不是普通文件"},
      {"/dev/zero", ReadFault::NotRegularFile, "不是普通文件"},
      {dir.pwd() + "sparse.ini", ReadFault::TooLarge, "文件超过 16 MiB"},
      {dir.pwd() + "missing", ReadFault::CannotOpen, "无法打开"},
  };
  for (const Case& c : cases) {
    std::string error;
    // Starts at None, a value no row expects, so a match proves that readFile set it.
    ReadFault fault = ReadFault::None;
    EXPECT_FALSE(readFile(c.path, error, std::uintmax_t{16} << 20, &fault)) << c.path;
    EXPECT_EQ(fault, c.fault) << c.path;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
  // /dev/null would accept the write and lose the entry, so it is refused like the pipe and the
  // folder.
  for (const std::string& path : {dir.pwd() + "pipe", dir.pwd() + "folder", std::string("/dev/null")}) {
    std::string error;
    EXPECT_FALSE(appendToFile(path, "entry\n", error)) << path;
    EXPECT_NE(error.find("无法写入"), std::string::npos) << error;
  }
}

// A full disk in the middle of an entry leaves the file as it was, so the
// next entry does not continue a torn one.
TEST(FilesTest, AnAppendThatDoesNotFitIsUndone) {
  testkit::TempDir dir;
  const std::string path = dir.pwd() + "summary.txt";
  dir.write("summary.txt", "entry 1\n");
  std::string error;
  {
    // Lives only in this block, so the shortage is over before the append of entry 3.
    const testkit::FullDisk full(12);
    EXPECT_FALSE(appendToFile(path, "entry 2, three lines\n\tjoin\n\tcancel\n", error));
  }
  EXPECT_NE(error.find("无法写入"), std::string::npos) << error;
  EXPECT_EQ(dir.read("summary.txt"), "entry 1\n");
  ASSERT_TRUE(appendToFile(path, "entry 3\n", error)) << error;
  // Entry 3 follows entry 1 directly, so no part of the failed entry stayed in the file.
  EXPECT_EQ(dir.read("summary.txt"), "entry 1\nentry 3\n");
}

}  // namespace
}  // namespace morvane::sys
