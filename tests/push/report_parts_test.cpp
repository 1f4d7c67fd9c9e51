#include "push/report_parts.h"

#include <gtest/gtest.h>

#include "push/json_body.h"
#include "text/utf8.h"

namespace morvane::push {
namespace {

// The text of the parts without their marks, and whether each had its mark.
std::vector<std::string> unmarked(const std::vector<std::string>& parts) {
  std::vector<std::string> pieces;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::string mark = "(" + std::to_string(i + 1) + "/" + std::to_string(parts.size()) + ")\n";
    EXPECT_TRUE(parts[i].starts_with(mark)) << parts[i];
    pieces.push_back(parts[i].substr(mark.size()));
  }
  return pieces;
}

std::string joined(const std::vector<std::string>& pieces, const std::string& between) {
  std::string text;
  for (const std::string& piece : pieces) text += (text.empty() ? "" : between) + piece;
  return text;
}

TEST(ReportPartsTest, ATextThatFitsIsSentAsItIs) {
  for (const Measure measure : {Measure::Bytes, Measure::Utf16Units, Measure::QueryEncoded}) {
    EXPECT_EQ(splitReport("一\n二", 100, measure), (std::vector<std::string>{"一\n二"}));
    EXPECT_EQ(splitReport("", 1, measure), (std::vector<std::string>{""}));
  }
}

TEST(ReportPartsTest, LongerTextsSplitAtLineBreaksIntoMarkedPartsWithinTheBudget) {
  struct Case {
    Measure measure;
    std::size_t budget;
  };
  std::string report;
  for (int i = 1; i <= 200; ++i) {
    report += "账号" + std::to_string(i) + ":【用户" + std::to_string(i) + "】\n\t└成功入会【15】个，收获【457】京豆\n";
  }
  for (const Case c : {Case{Measure::Utf16Units, 4096}, Case{Measure::Bytes, 2048}, Case{Measure::QueryEncoded, 6000},
                       Case{Measure::Bytes, 200}}) {
    const auto parts = splitReport(report, c.budget, c.measure);
    ASSERT_GT(parts.size(), 1u) << c.budget;
    for (const std::string& part : parts) EXPECT_LE(costOf(part, c.measure), c.budget) << part;
    // Whole lines only: the breaks between parts are the lines' own.
    EXPECT_EQ(joined(unmarked(parts), "\n"), report) << c.budget;
  }
}

TEST(ReportPartsTest, ALineLongerThanAPartIsCutBetweenCharacters) {
  // Three-byte characters, four-byte ones (two UTF-16 units) and ASCII.
  const std::string line = std::string(40, 'a') + "京豆😀京豆😀" + std::string(30, '-') + "结束";
  const std::string text = "开始\n" + line + "\n完";
  struct Case {
    Measure measure;
    std::size_t budget;
  };
  // Each budget holds a mark and a few characters (a mark takes 15 bytes in an address).
  for (const auto& [measure, budget] :
       {Case{Measure::Bytes, 17}, Case{Measure::Bytes, 31}, Case{Measure::Utf16Units, 17},
        Case{Measure::QueryEncoded, 40}, Case{Measure::QueryEncoded, 60}}) {
    const auto parts = splitReport(text, budget, measure);
    const auto pieces = unmarked(parts);
    for (const std::string& part : parts) {
      EXPECT_TRUE(text::isValidUtf8(part)) << part;
      EXPECT_LE(costOf(part, measure), budget) << part;
    }
    // Nothing lost: every character arrives, in order.
    std::string all;
    for (const std::string& piece : pieces) all += piece;
    std::string expected = text;
    std::erase(expected, '\n');
    std::erase(all, '\n');
    EXPECT_EQ(all, expected) << budget;
  }
}

// A long line is cut between what a reader sees as characters: an accent
// stays with its letter and a joined emoji sequence stays whole; only a
// single such character longer than a part is cut between code points.
TEST(ReportPartsTest, ALongLineIsCutBetweenClustersWhereTheyFit) {
  const std::string accented = "e\xCC\x81";                                                               // 3 bytes
  const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";  // 18 bytes
  std::string line;
  for (int i = 0; i < 6; ++i) line += "ab" + accented + family;
  const auto parts = splitReport(line, 30, Measure::Bytes);  // a mark and one family fit
  ASSERT_GT(parts.size(), 1u);
  std::string all;
  for (const std::string& piece : unmarked(parts)) {
    EXPECT_FALSE(piece.starts_with("\xCC\x81")) << "an accent cut from its letter";
    EXPECT_FALSE(piece.starts_with("\xE2\x80\x8D")) << "a sequence cut at its joiner";
    EXPECT_FALSE(piece.starts_with("\xF0\x9F\x91\xA9")) << "a sequence cut inside";
    all += piece;
  }
  EXPECT_EQ(all, line);
  // A part too small for the sequence: it is cut, and still nothing is lost.
  std::string small;
  for (const std::string& piece : unmarked(splitReport(family + family, 14, Measure::Bytes))) small += piece;
  EXPECT_EQ(small, family + family);
}

TEST(ReportPartsTest, MarksGrowWithTheNumberOfParts) {
  std::string text;
  for (int i = 0; i < 150; ++i) text += "line " + std::to_string(i) + "\n";
  const auto parts = splitReport(text, 20, Measure::Bytes);
  ASSERT_GE(parts.size(), 100u);
  EXPECT_TRUE(parts.front().starts_with("(1/" + std::to_string(parts.size()) + ")\n"));
  for (const std::string& part : parts) EXPECT_LE(part.size(), 20u) << part;
}

TEST(ReportPartsTest, ServicesMeasureInTheirOwnUnits) {
  EXPECT_EQ(costOf("a京😀", Measure::Bytes), 8u);
  EXPECT_EQ(costOf("a京😀", Measure::Utf16Units), 4u);
  EXPECT_EQ(costOf("a 京", Measure::QueryEncoded), 11u);    // "a+%E4%BA%AC"
  EXPECT_EQ(costOf("a 京", Measure::AddressEncoded), 13u);  // "a%20%E4%BA%AC"
  // A UTF-8 JSON string costs what the JSON writer makes of it.
  for (const std::string& text :
       {std::string("账号1:【用户】\n\t└成功"), std::string("\"quoted\" \\ back/slash"),
        std::string("\x01\x1f\x7f\r\b\f"), std::string("😀👍🏽"), std::string("bad \xff\xc3 bytes")}) {
    const std::string written = spacedJson(text, Characters::Utf8);
    EXPECT_EQ(costOf(text, Measure::JsonUtf8), written.size() - 2) << written;
  }
}

}  // namespace
}  // namespace morvane::push
