// The Windows side of src/sys/: wide file names, attributes kept across a
// replacement, the temporaries a dead process left, GBK through code page
// 936, the environment as UTF-8 and the program's own path.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <filesystem>

#include "sys/files.h"
#include "sys/system.h"
#include "sys/wide_text.h"
#include "testkit/temp_dir.h"

namespace morvane::sys {
namespace {

TEST(WindowsFilesTest, ChineseNamesAreWrittenReadAndReplacedWhole) {
  testkit::TempDir dir;
  const std::string folder = utf8FromPath(dir.path()) + "/log";
  std::string error;
  ASSERT_TRUE(createFolder(folder, error)) << error;
  const std::string path = folder + "/可退会账号【小林】.txt";
  ASSERT_TRUE(replaceFile(path, "第一\r\n", error)) << error;
  // The second write meets an existing file, which has to be replaced and not appended to.
  ASSERT_TRUE(replaceFile(path, "第二\r\n", error)) << error;
  EXPECT_TRUE(fileExists(path));
  EXPECT_EQ(readFile(path, error), "第二\r\n");
  // Looking the name up as a wide literal bypasses the UTF-8 conversion. Reading back through the
  // same helpers could not reveal a name that was converted wrongly both times.
  EXPECT_TRUE(std::filesystem::exists(dir.path() / L"log" / L"可退会账号【小林】.txt"));
  // One entry means that no temporary file and no second spelling of the name remains.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path() / L"log"), {}), 1);
}

TEST(WindowsFilesTest, AReplacementKeepsTheFilesAttributes) {
  testkit::TempDir dir;
  const std::string path = utf8FromPath(dir.path()) + "/memory.json";
  std::string error;
  ASSERT_TRUE(replaceFile(path, "{}", error)) << error;
  const std::wstring wide = wideFromUtf8(path);
  ASSERT_TRUE(::SetFileAttributesW(wide.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  ASSERT_TRUE(replaceFile(path, "{\"a\": 1}", error)) << error;
  // Only the hidden flag is checked, because Windows sets the archive flag on newly written files
  // anyway and it would prove nothing.
  EXPECT_TRUE(::GetFileAttributesW(wide.c_str()) & FILE_ATTRIBUTE_HIDDEN);
  EXPECT_EQ(readFile(path, error), "{\"a\": 1}");
}

TEST(WindowsFilesTest, AFailedReplacementSaysWhyAndLeavesNothingBehind) {
  testkit::TempDir dir;
  std::string error;
  // The folder "missing" is never created, so the write has to fail. The empty directory checked
  // at the end shows that replaceFile does not create the parent itself.
  EXPECT_FALSE(replaceFile(utf8FromPath(dir.path()) + "/missing/memory.json", "{}", error));
  EXPECT_NE(error.find("无法写入"), std::string::npos) << error;
  EXPECT_NE(error.find("memory.json"), std::string::npos) << error;
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 0);
}

TEST(WindowsFilesTest, TemporariesOfEndedProcessesAreRemovedAndOthersStay) {
  testkit::TempDir dir;
  const std::string path = utf8FromPath(dir.path()) + "/memory.json";
  // No process has id 2147483645 (Windows gives multiples of four).
  dir.write("memory.json.tmp-2147483645-0", "stale");
  // This test has created no temporary through replaceFile, so a file with its own process id must
  // come from an earlier process that had the same id.
  dir.write("memory.json.tmp-" + std::to_string(processId()) + "-3", "ours, from an earlier life");
  dir.write("memory.json.tmp-12-x", "not of our naming");
  dir.write("other.json.tmp-2147483645-0", "another file's");
  // The two removed are the one with the impossible id and the one with our own. The other two
  // stay: one ends in "x" instead of a number, the other belongs to a different target file.
  EXPECT_EQ(removeStaleTemporaries(path), 2);
  EXPECT_TRUE(dir.exists("memory.json.tmp-12-x"));
  EXPECT_TRUE(dir.exists("other.json.tmp-2147483645-0"));
}

TEST(WindowsSystemTest, EnvironmentValuesComeAsUtf8) {
  // The value is set through the wide function, so the expected UTF-8 text can only come from a
  // conversion inside environmentVariable.
  ASSERT_EQ(::_wputenv_s(L"MORVANE_TEST_NAME", L"账号【小林】"), 0);
  EXPECT_EQ(environmentVariable("MORVANE_TEST_NAME"), "账号【小林】");
  // An unset variable gives nullopt, which callers can tell apart from an empty value.
  EXPECT_EQ(environmentVariable("MORVANE_TEST_SURELY_UNSET"), std::nullopt);
}

TEST(WindowsSystemTest, TheProgramPathIsTheModulesWhateverArgv0Says) {
  // The argument has neither folder nor extension, so a result that ends in .exe and exists cannot
  // be a mere echo of it.
  const std::string path = programPath("morvane");
  EXPECT_TRUE(path.ends_with(".exe")) << path;
  EXPECT_TRUE(fileExists(path)) << path;
}

TEST(WindowsSystemTest, TextFilesEndLinesTheWindowsWayAndTheStoreIsTheSystems) {
  EXPECT_EQ(lineBreak(), "\r\n");
  EXPECT_TRUE(hasCertificateStore());
  const std::tm local = localTime(86400 * 500);  // mid-May 1971 in every time zone
  // The field tm_year counts from 1900. Day 500 after the start of 1970 lies 135 days into 1971,
  // too far from either end of the year for a time zone to change it.
  EXPECT_EQ(local.tm_year, 71);
}

}  // namespace
}  // namespace morvane::sys
