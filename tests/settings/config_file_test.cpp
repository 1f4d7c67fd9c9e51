#include "settings/config_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include <fstream>
#include <iterator>
#include <vector>

#include "testkit/temp_dir.h"
#ifndef _WIN32
#include "testkit/full_disk.h"
#endif

namespace morvane::settings {
namespace {

// All keys of a current file; tests cut or change lines of it.
const std::string kFullFile =
    "[main]\n"
    "JD_COOKIE = pt_key=AAA=;pt_pin=jd_a;&pt_key=BBB;pt_pin=jd_b;\n"
    "openCardBean = 30\n"
    "sleepNum = 0.5\n"
    "record = true\n"
    "onlyRecord = off\n"
    "memory = Yes\n"
    "printlog = 0\n"
    "isRemoteSid = false\n"
    "TG_BOT_TOKEN = 123:abc\n"
    "TG_USER_ID = 42\n"
    "PUSH_PLUS_TOKEN = pp\n"
    "TG_PROXY_IP = 127.0.0.1\n"
    "TG_PROXY_PORT = 8080\n"
    "TG_API_HOST = https://tg.example\n"
    "QYWX_AM = a,b,c,d\n"
    "Concurrent = 1\n"
    "BARK = barkkey\n";

// Works on a copy and cuts the first match. If the line is not there, find() gives npos and
// erase() throws, so a test that no longer fits kFullFile fails instead of passing unchanged.
std::string without(std::string text, const std::string& line) {
  text.erase(text.find(line), line.size());
  return text;
}

// gtest builds a new fixture for each test, so each starts with an empty folder and default
// settings.
class ConfigFileTest : public ::testing::Test {
 protected:
  // Replaces the file but does not reset settings_. A test that reads more than once has to do
  // that itself, or values of the last reading remain.
  std::optional<std::string> read(const std::string& bytes) {
    dir_.write("MorvaneConfig.ini", bytes);
    return readConfigFile(path(), settings_);
  }
  // The name is appended directly, so pwd() has to end in a separator.
  std::string path() const { return dir_.pwd() + "MorvaneConfig.ini"; }

  testkit::TempDir dir_;
  Settings settings_;
};

TEST_F(ConfigFileTest, ReadsEveryKeyByItsKind) {
  EXPECT_EQ(read(kFullFile), std::nullopt);
  EXPECT_EQ(settings_.JD_COOKIE, "pt_key=AAA=;pt_pin=jd_a;&pt_key=BBB;pt_pin=jd_b;");
  EXPECT_EQ(settings_.openCardBean, 30);
  EXPECT_EQ(settings_.sleepNum, 0.5);
  EXPECT_EQ(settings_.record, Flag::True);
  EXPECT_EQ(settings_.onlyRecord, Flag::False);
  EXPECT_EQ(settings_.memory, Flag::True);
  EXPECT_EQ(settings_.printlog, Flag::False);
  EXPECT_EQ(settings_.isRemoteSid, Flag::False);
  EXPECT_EQ(settings_.channels["TG_PROXY_PORT"], "8080");
  EXPECT_EQ(settings_.channels["QYWX_AM"], "a,b,c,d");
  EXPECT_EQ(settings_.Concurrent, Flag::True);
  EXPECT_EQ(settings_.channels["BARK"], "barkkey");
}

TEST_F(ConfigFileTest, AFileOfAnEarlierVersionStopsAtTheFirstMissingKey) {
  const auto failure = read(without(without(kFullFile, "Concurrent = 1\n"), "BARK = barkkey\n"));
  ASSERT_TRUE(failure);
  EXPECT_EQ(*failure, "[main] 段缺少 Concurrent");  // no key after it in the file
  const auto dropped = read(without(kFullFile, "memory = Yes\n"));
  ASSERT_TRUE(dropped);
  EXPECT_TRUE(dropped->starts_with("[main] 段缺少 memory；读取到此为止，其后的 printlog、")) << *dropped;
  EXPECT_EQ(settings_.channels["QYWX_AM"], "a,b,c,d");  // everything before it was taken
  EXPECT_EQ(settings_.Concurrent, Flag::Unset);
  EXPECT_EQ(settings_.channels["BARK"], "");
}

TEST_F(ConfigFileTest, ABadValueKeepsEarlierKeysAndLeavesLaterOnesUnset) {
  struct Case {
    std::string from, to;
  };
  const Case cases[] = {
      {"memory = Yes", "memory ="},             // empty flag
      {"memory = Yes", "memory = Yes # keep"},  // comment text is part of the value
      {"memory = Yes", "memory = maybe"},
  };
  for (const Case& c : cases) {
    settings_ = Settings{};
    std::string text = kFullFile;
    text.replace(text.find(c.from), c.from.size(), c.to);
    const auto failure = read(text);
    ASSERT_TRUE(failure) << c.to;
    EXPECT_NE(failure->find("memory"), std::string::npos) << *failure;
    // The keys left unread are named, so that a user learns why the
    // Telegram token further down has no effect.
    EXPECT_NE(failure->find("；读取到此为止，其后的 printlog、isRemoteSid、TG_BOT_TOKEN、"), std::string::npos)
        << *failure;
    EXPECT_TRUE(failure->ends_with("、BARK 未读取")) << *failure;
    EXPECT_EQ(settings_.onlyRecord, Flag::False) << c.to;
    EXPECT_EQ(settings_.memory, Flag::Unset) << c.to;
    EXPECT_EQ(settings_.printlog, Flag::Unset) << c.to;
    EXPECT_EQ(settings_.channels["BARK"], "") << c.to;
  }
  settings_ = Settings{};
  std::string text = kFullFile;
  text.replace(text.find("openCardBean = 30"), 17, "openCardBean = 3.5");
  EXPECT_TRUE(read(text));
  EXPECT_TRUE(settings_.JD_COOKIE);
  EXPECT_FALSE(settings_.openCardBean);
}

TEST_F(ConfigFileTest, UpperCaseKeyNamesAreFound) {
  std::string text = kFullFile;
  text.replace(text.find("openCardBean"), 12, "OPENCARDBEAN");
  EXPECT_EQ(read(text), std::nullopt);
  EXPECT_EQ(settings_.openCardBean, 30);
}

// Not as a missing section: the file and the folder it was looked for in
// are named.
TEST_F(ConfigFileTest, AMissingFileIsNamedWithItsFolderAndTakesNothing) {
  const auto failure = readConfigFile(path(), settings_);
  ASSERT_TRUE(failure);
  EXPECT_EQ(*failure, "找不到 MorvaneConfig.ini（在 " + dir_.pwd() + " 中）");
  EXPECT_FALSE(settings_.JD_COOKIE);
  EXPECT_FALSE(dir_.exists("MorvaneConfig.ini"));
}

// A pipe would wait for a writer for good, /dev/zero and a huge sparse file
// would be read to the last byte: each is refused at once by what it is.
TEST_F(ConfigFileTest, WhatIsNoRegularFileOrFarTooLargeIsRefusedAtOnce) {
  { std::ofstream sparse(dir_.path() / "sparse.ini"); }
  // Sets the length to 1 GiB, 64 times the limit of 16 MiB, without writing any data.
  std::filesystem::resize_file(dir_.path() / "sparse.ini", std::uintmax_t{1} << 30);
  std::vector<std::pair<std::string, const char*>> cases = {
      {dir_.pwd(), "不是普通文件"},
      {dir_.pwd() + "sparse.ini", "文件超过 16 MiB"},
  };
#ifndef _WIN32
  // No writer ever opens this pipe, so a plain open for reading would hang the test.
  ASSERT_EQ(::mkfifo((dir_.pwd() + "pipe.ini").c_str(), 0600), 0);
  cases.emplace_back(dir_.pwd() + "pipe.ini", "不是普通文件");
  cases.emplace_back("/dev/zero", "不是普通文件");
#endif
  for (const auto& [file, says] : cases) {
    // New settings per case, so the last check speaks for this file alone.
    Settings settings;
    const auto failure = readConfigFile(file, settings);
    ASSERT_TRUE(failure) << file;
    EXPECT_NE(failure->find(says), std::string::npos) << *failure;
    EXPECT_FALSE(settings.JD_COOKIE);
  }
  EXPECT_EQ(std::filesystem::file_size(dir_.path() / "sparse.ini"), std::uintmax_t{1} << 30);  // left alone
}

// The panels' names written in [main] read as they do in the environment,
// the program's own name winning; a key that nothing reads is named.
TEST_F(ConfigFileTest, ThePanelsNamesAreReadInMainAndUnknownKeysAreNamed) {
  struct Case {
    std::string lines;
    std::string proxyHost, proxyAuth, wecomOrigin, bark;
  };
  const std::string full = without(without(kFullFile, "TG_PROXY_IP = 127.0.0.1\n"), "BARK = barkkey\n");
  const Case cases[] = {
      {"TG_PROXY_IP =\nBARK =\nTG_PROXY_HOST = 10.0.0.2\nTG_PROXY_AUTH = user:s3cret\n"
       "QYWX_ORIGIN = https://wecom.example\nBARK_PUSH = https://bark.example/k3y\n",
       "10.0.0.2", "user:s3cret", "https://wecom.example", "https://bark.example/k3y"},
      {"TG_PROXY_IP = 10.0.0.1\nBARK = k1\nTG_PROXY_HOST = 10.0.0.2\nBARK_PUSH = k2\n", "10.0.0.1", "", "", "k1"},
  };
  for (const Case& c : cases) {
    settings_ = Settings{};
    dir_.write("MorvaneConfig.ini", full + c.lines);
    std::vector<std::string> notes;
    EXPECT_EQ(readConfigFile(path(), settings_, &notes), std::nullopt) << c.lines;
    EXPECT_EQ(settings_.channels["TG_PROXY_IP"], c.proxyHost) << c.lines;
    EXPECT_EQ(settings_.channels["TG_PROXY_AUTH"], c.proxyAuth) << c.lines;
    EXPECT_EQ(settings_.channels["QYWX_ORIGIN"], c.wecomOrigin) << c.lines;
    EXPECT_EQ(settings_.channels["BARK"], c.bark) << c.lines;
    EXPECT_TRUE(notes.empty()) << c.lines;
  }
  std::vector<std::string> notes;
  // Named as written, and a channel's key is no stranger there.
  dir_.write("MorvaneConfig.ini", kFullFile + "TG_PROXY_PASSWORD = s3cret\nopenCardBeans = 5\nNTFY_TOPIC = t\n");
  EXPECT_EQ(readConfigFile(path(), settings_, &notes), std::nullopt);
  EXPECT_EQ(notes, (std::vector<std::string>{"[main] 段中的 TG_PROXY_PASSWORD 不是本程序的设置，已忽略",
                                             "[main] 段中的 openCardBeans 不是本程序的设置，已忽略"}));
  EXPECT_EQ(settings_.channels.at("NTFY_TOPIC"), "t");
}

TEST_F(ConfigFileTest, AByteOrderMarkIsRewrittenAwayAndTheFileReadNormally) {
  const std::string withCrLf =
      "\xEF\xBB\xBF"
      "[main]\r\n" +
      kFullFile.substr(7);
  EXPECT_EQ(read(withCrLf), std::nullopt);
  EXPECT_EQ(settings_.channels["BARK"], "barkkey");
  EXPECT_EQ(dir_.read("MorvaneConfig.ini"), withCrLf.substr(3));  // only the mark is gone
}

#ifndef _WIN32
// A folder that cannot be written (a panel's read-only mount, a full disk)
// keeps the mark; the settings are read all the same, and the failed
// rewrite is one note.
TEST_F(ConfigFileTest, AFailedRewriteOfTheMarkNeverCostsTheSettings) {
  const std::string marked = "\xEF\xBB\xBF" + kFullFile;
  dir_.write("MorvaneConfig.ini", marked);
  std::vector<std::string> notes;
  {
    const testkit::FullDisk full(16);
    EXPECT_EQ(readConfigFile(path(), settings_, &notes), std::nullopt);
  }
  EXPECT_EQ(settings_.JD_COOKIE, "pt_key=AAA=;pt_pin=jd_a;&pt_key=BBB;pt_pin=jd_b;");
  EXPECT_EQ(settings_.channels["BARK"], "barkkey");
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_TRUE(notes[0].starts_with("无法去掉 MorvaneConfig.ini 开头的 BOM")) << notes[0];
  EXPECT_EQ(notes[0].find("pt_key"), std::string::npos);
  EXPECT_EQ(dir_.read("MorvaneConfig.ini"), marked);
}
#endif

// A GBK file that a Windows editor saved with a mark: the mark goes in
// memory, the rest reads as GBK, and the file stays as it was.
TEST_F(ConfigFileTest, AGbkFileWithAMarkIsReadAsGbk) {
  const std::string gbk =
      "\xEF\xBB\xBF# \xB2\xE2\xCA\xD4\n" + without(kFullFile, "BARK = barkkey\n") + "BARK = \xB2\xE2\xCA\xD4\n";
  EXPECT_EQ(read(gbk), std::nullopt);
  EXPECT_EQ(settings_.channels["BARK"], "\xE6\xB5\x8B\xE8\xAF\x95");
  EXPECT_EQ(dir_.read("MorvaneConfig.ini"), gbk);
}

TEST_F(ConfigFileTest, TheRewriteKeepsTheFilesProtectionAndItsLink) {
#ifdef _WIN32
  // GTEST_SKIP returns from the test, so nothing below runs on Windows.
  GTEST_SKIP() << "POSIX permission bits and symbolic links (Windows keeps attributes: system_windows_test)";
#endif
  // The real file lies elsewhere and is private; the program's folder holds a
  // link to it.
  testkit::TempDir elsewhere;
  const std::string bom = "\xEF\xBB\xBF";
  elsewhere.write("private.ini", bom + kFullFile);
  const auto real = elsewhere.path() / "private.ini";
  // Owner read and write alone, so a new file made with default permissions would be noticed
  // below.
  std::filesystem::permissions(real, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  std::filesystem::create_symlink(real, dir_.path() / "MorvaneConfig.ini");

  EXPECT_EQ(readConfigFile(path(), settings_), std::nullopt);
  // Renaming a new file onto this path would have put a regular file in place of the link.
  EXPECT_TRUE(std::filesystem::is_symlink(dir_.path() / "MorvaneConfig.ini"));
  EXPECT_EQ(elsewhere.read("private.ini"), kFullFile);  // the mark went from the target
  EXPECT_EQ(std::filesystem::status(real).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  // One entry means that no temporary file was left beside the target.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(elsewhere.path()), {}), 1);
}

TEST_F(ConfigFileTest, AFailedReadingWithoutAMarkLeavesTheFileUntouched) {
  // The stray line has no equals sign, so the reading fails on structure.
  const std::string broken = kFullFile + "a stray line\n";
  dir_.write("MorvaneConfig.ini", broken);
  const auto before = std::filesystem::last_write_time(dir_.path() / "MorvaneConfig.ini");
  // The bytes alone cannot show a rewrite with equal content. A changed inode reveals a file
  // swapped for a copy, and a changed modification time reveals one written in place.
  const auto inode = [&] {
    struct stat status {};
    ::stat(path().c_str(), &status);
    return status.st_ino;
  };
  const auto inodeBefore = inode();
  EXPECT_TRUE(readConfigFile(path(), settings_));
  EXPECT_EQ(inode(), inodeBefore);  // not replaced by a copy
  EXPECT_EQ(std::filesystem::last_write_time(dir_.path() / "MorvaneConfig.ini"), before);
  EXPECT_EQ(dir_.read("MorvaneConfig.ini"), broken);
}

TEST_F(ConfigFileTest, AGbkFileIsReadAsGbkAndLeftAlone) {
  // "# 测试" as a comment and "测试" in a value, saved as GBK.
  const std::string gbk = "# \xB2\xE2\xCA\xD4\n" + without(kFullFile, "BARK = barkkey\n") + "BARK = \xB2\xE2\xCA\xD4\n";
  EXPECT_EQ(read(gbk), std::nullopt);
  EXPECT_EQ(settings_.channels["BARK"], "\xE6\xB5\x8B\xE8\xAF\x95");
  EXPECT_EQ(settings_.channels["TG_USER_ID"], "42");
  EXPECT_EQ(dir_.read("MorvaneConfig.ini"), gbk);
}

TEST_F(ConfigFileTest, AFileNeitherUtf8NorGbkFailsAndIsLeftAlone) {
  // FF cannot occur in UTF-8 and does not start a GBK character, so both readings of the text
  // fail.
  const std::string neither = kFullFile + "# \xFF\xFE\n";
  const auto failure = read(neither);
  ASSERT_TRUE(failure);
  EXPECT_NE(failure->find("GBK"), std::string::npos);
  // The encoding is settled for the whole file before the first key is taken, although the bad
  // bytes stand at its very end.
  EXPECT_FALSE(settings_.JD_COOKIE);
  EXPECT_EQ(dir_.read("MorvaneConfig.ini"), neither);
}

TEST_F(ConfigFileTest, AStructuralFaultFailsBeforeTheFirstKey) {
  // The second BARK is the last line, yet JD_COOKIE at the top is not taken either: the structure
  // is checked in full first. A bad value, by contrast, keeps the keys before it.
  const auto failure = read(kFullFile + "BARK = again\n");
  ASSERT_TRUE(failure);
  EXPECT_NE(failure->find("BARK"), std::string::npos);
  EXPECT_FALSE(settings_.JD_COOKIE);
}

TEST_F(ConfigFileTest, TheShippedSampleReadsCompletely) {
  std::ifstream sample(MORVANE_SOURCE_DIR "/MorvaneConfig.example.ini", std::ios::binary);
  ASSERT_TRUE(sample);
  // The sample is passed on as raw bytes, so its encoding and line ends are tested as shipped.
  EXPECT_EQ(read(std::string(std::istreambuf_iterator<char>(sample), {})), std::nullopt);
  // Present but empty, which is not the same as a key that was never read.
  EXPECT_EQ(settings_.JD_COOKIE, "");
  EXPECT_TRUE(settings_.openCardBean && settings_.sleepNum);
  EXPECT_EQ(settings_.Concurrent, Flag::False);
}

// The sample's channel sections, taken out of their comments, name only keys
// that the program reads.
TEST_F(ConfigFileTest, TheSamplesChannelSectionsNameKeysTheProgramReads) {
  std::ifstream sample(MORVANE_SOURCE_DIR "/MorvaneConfig.example.ini", std::ios::binary);
  ASSERT_TRUE(sample);
  std::string text;
  int uncommented = 0;
  for (std::string line; std::getline(sample, line);) {
    if (line.starts_with("# [") || (line.starts_with("# ") && line.find(" =") != std::string::npos)) {
      line.erase(0, 2);
      ++uncommented;
    }
    text += line + "\n";
  }
  EXPECT_GT(uncommented, 30);
  dir_.write("MorvaneConfig.ini", text);
  std::vector<std::string> notes;
  EXPECT_EQ(readConfigFile(path(), settings_, &notes), std::nullopt);
  EXPECT_EQ(notes, std::vector<std::string>{});
  EXPECT_EQ(settings_.channels["SMTP_SERVER"], "smtp.example.com:465");
  EXPECT_EQ(settings_.channels["NTFY_URL"], "https://ntfy.sh");
}

}  // namespace
}  // namespace morvane::settings
