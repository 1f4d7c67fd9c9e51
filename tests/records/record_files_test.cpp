#include "records/record_files.h"

#include <gtest/gtest.h>

#include <thread>

#include "push/channel_table.h"
#include "testkit/run_fixture.h"

namespace morvane::records {
namespace {

class RecordFilesTest : public testkit::RunFixture {
 protected:
  // With recording off nothing would be written in any case, and the tests that expect a refusal
  // could not tell the difference.
  RecordFilesTest() { settings_.record = settings::Flag::True; }
};

TEST_F(RecordFilesTest, AppendsLinesUnderLogAndReplacesBesideTheProgram) {
  files_.outfile("shopid-2026-03-01.txt", "1001", WriteMode::Append);
  files_.outfile("shopid-2026-03-01.txt", "a\n\tb", WriteMode::Append);
  // Append ends each entry with one line feed and keeps those inside it; Replace, below, adds
  // none.
  EXPECT_EQ(dir_.read("log/shopid-2026-03-01.txt"), "1001\na\n\tb\n");
  files_.outfile("Readme.md", "old", WriteMode::Replace);
  files_.outfile("Readme.md", "new", WriteMode::Replace);
  EXPECT_EQ(dir_.read("Readme.md"), "new");
  EXPECT_EQ(printed(), "");
}

TEST_F(RecordFilesTest, NothingIsWrittenUnlessRecordIsTrue) {
  // Unset counts as off, just like False.
  for (const auto flag : {settings::Flag::Unset, settings::Flag::False}) {
    settings_.record = flag;
    files_.outfile("shopid.txt", "1", WriteMode::Append);
    saveUsageText(files_, values_.version);
  }
  EXPECT_FALSE(dir_.exists("log/shopid.txt"));
  EXPECT_FALSE(dir_.exists("Readme.md"));
}

TEST_F(RecordFilesTest, ANameThatCannotBeAFileNameFailsAndWritesNothing) {
  // Such a name is refused as a whole and not mended, since a separator would turn part of the
  // nickname into a folder.
  for (const std::string nickname : {"a/b", "../../escape", "back\\slash"}) {
    out_.str("");
    files_.outfile("可退会账号【" + nickname + "】.txt", "entry", WriteMode::Append);
    EXPECT_NE(printed().find("无法写入记录文件"), std::string::npos) << nickname;
  }
  // Nothing was written: the log folder stays empty, and the working folder
  // holds only it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path() / "log"), {}), 0);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path()), {}), 1);
}

TEST_F(RecordFilesTest, NamesAndTextsFromOutsideAreWrittenPrintable) {
  // A nickname that turns its file name around, and an entry that would
  // clear the screen of whoever shows the file.
  files_.outfile("可退会账号【\xE2\x80\xAEtxt.exe\xE2\x80\x8B】.txt", "x\x1B[2J", WriteMode::Append);
  EXPECT_EQ(dir_.read("log/可退会账号【txt.exe】.txt"), "x\xEF\xBF\xBD[2J\n");
}

TEST_F(RecordFilesTest, AMissingLogFolderIsAFailureNotCreated) {
  std::filesystem::remove_all(dir_.path() / "log");
  files_.outfile("shopid.txt", "1", WriteMode::Append);
  EXPECT_NE(printed().find("无法写入"), std::string::npos);
  EXPECT_FALSE(dir_.exists("log"));
}

TEST_F(RecordFilesTest, AppendsFromManyThreadsNeverMix) {
  std::vector<std::thread> writers;
  for (int t = 0; t < 8; ++t) {
    // The number is captured by value because the loop goes on changing it; the rest is shared by
    // reference and outlives the threads, which are joined below.
    writers.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) {
        files_.outfile("入会汇总.txt", "[" + std::to_string(t) + "]\n\tline\n\tline", WriteMode::Append);
      }
    });
  }
  for (auto& writer : writers) writer.join();
  const std::string content = dir_.read("log/入会汇总.txt");
  std::size_t entries = 0;
  // Every entry begins with "[t]", where t is a single digit, so its remaining 13 characters start
  // 3 after the bracket. An entry cut into by another would fail the comparison, and a lost one
  // would miss from 8 × 50 = 400.
  for (std::size_t at = content.find('['); at != std::string::npos; at = content.find('[', at + 1)) {
    EXPECT_EQ(content.compare(at + 3, 13, "\n\tline\n\tline\n"), 0);
    ++entries;
  }
  EXPECT_EQ(entries, 400u);
}

TEST_F(RecordFilesTest, TheUsageTextCarriesTheVersionAndNamesEveryChannel) {
  saveUsageText(files_, values_.version);
  const std::string text = dir_.read("Readme.md");
  EXPECT_EQ(text.rfind("# Morvane", 0), 0u);
  EXPECT_NE(text.find(std::string("@Version: ") + settings::kVersion), std::string::npos);
  EXPECT_NE(text.find("，" + std::to_string(push::channels().size()) + " 种推送渠道。"), std::string::npos);
  // The four of [main] by their first keys in its table, the others in the
  // list of channels set in sections of their own.
  const std::size_t listed = text.find("其余推送渠道（");
  ASSERT_NE(listed, std::string::npos);
  const std::string later = text.substr(listed, text.find('\n', listed) - listed);
  for (const push::Channel* channel : push::channels()) {
    if (channel->section == "main") {
      EXPECT_NE(text.find("\n| " + std::string(channel->keys[0]) + " "), std::string::npos) << channel->name;
    } else {
      EXPECT_NE(later.find(channel->label), std::string::npos) << channel->name;
    }
  }
}

}  // namespace
}  // namespace morvane::records
