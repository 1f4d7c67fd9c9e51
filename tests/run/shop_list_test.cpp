/*
 * Checks how text becomes a shop list and how shopid.txt is read into one. Splitting and
 * de-duplication are separate steps: fromLines keeps repeated and empty entries, and
 * removeDuplicates then works on the list in place. getShopID adds the checks a file needs,
 * blanking single bad lines but ending the run when the file as a whole cannot be used.
 */
#include "run/shop_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "testkit/run_fixture.h"

namespace morvane::run {
namespace {

// Copies the entries into strings of their own, so the result outlives a temporary list such as
// the one in entriesOf(getShopID(context_)).
std::vector<std::string> entriesOf(const ShopList& list) {
  std::vector<std::string> entries;
  for (std::size_t i = 0; i < list.size(); ++i) entries.emplace_back(list[i]);
  return entries;
}

TEST(ShopListTest, DuplicatesGoAndFirstOccurrencesKeepTheirOrder) {
  struct Case {
    std::string text;
    std::vector<std::string> entries;
  };
  // LF, CRLF and a lone CR each end a line, and a final line end leaves an empty entry behind it.
  // Empty entries count as equal to each other: 9, 3, 9, "", 7, 3, "", 1 keeps 9, 3, "", 7, 1.
  const Case cases[] = {
      {"1\n2\n2\n", {"1", "2", ""}},
      {"1\r\n2\r\n2\r\n", {"1", "2", ""}},
      {"1\r2\r2\r", {"1", "2", ""}},
      {"\n", {""}},
      {"9\n3\n9\n\n7\n3\n\n1", {"9", "3", "", "7", "1"}},
      {"\xEF\xBB\xBF"
       "5\n5\n",
       {"\xEF\xBB\xBF"
        "5",
        "5", ""}},                             // the mark stays on the first entry
      {" 5\n5 \n5\n", {" 5", "5 ", "5", ""}},  // nothing trimmed
  };
  for (const Case& c : cases) {
    ShopList list = ShopList::fromLines(c.text);
    list.removeDuplicates();
    EXPECT_EQ(entriesOf(list), c.entries) << c.text;
  }
}

TEST(ShopListTest, ManyEntriesWithCollidingPrefixes) {
  std::string text;
  std::vector<std::string> expected;
  for (int i = 0; i < 5000; ++i) {
    // The numbers 0 to 2999 come first and 0 to 1999 then repeat, so 3000 distinct entries remain,
    // plus the empty one after the last newline.
    text += std::to_string(i % 3000) + "\n";
    if (i < 3000) expected.push_back(std::to_string(i));
  }
  expected.emplace_back("");
  ShopList list = ShopList::fromLines(text);
  list.removeDuplicates();
  EXPECT_EQ(entriesOf(list), expected);
}

class GetShopIdTest : public testkit::RunFixture {};

TEST_F(GetShopIdTest, ReadsTheFileAsItIs) {
  dir_.write("shopid.txt", "1000\r\n2000");
  EXPECT_EQ(entriesOf(getShopID(context_)), (std::vector<std::string>{"1000", "2000"}));
  EXPECT_EQ(printed(), "");
}

TEST_F(GetShopIdTest, LinesThatCanBeNoShopIdAreSkippedWithALineAndKeepTheirPlace) {
  const std::string longLine(std::size_t{50} << 20, '7');
  // The literal is split so that \0 does not swallow the following zeros as one octal escape, and
  // the length 5 is given because the string would otherwise end at the NUL.
  const std::string withNul(
      "20\0"
      "00",
      5);
  dir_.write("shopid.txt",
             "1000\n" + longLine + "\n" + withNul + "\n3000\n" + std::string(257, '1') + "\n" + std::string(256, '2'));
  const ShopList list = getShopID(context_);
  EXPECT_EQ(entriesOf(list), (std::vector<std::string>{"1000", "", "", "3000", "", std::string(256, '2')}));
  EXPECT_EQ(printed(), "shopid.txt 中有 3 行不是店铺 ID（含有 NUL 字节或长于 256 字节），已跳过；第一处在第 2 行\n");
}

TEST_F(GetShopIdTest, AnEmptyMissingOrNonUtf8FileEndsTheRunWithCodeTwo) {
  struct Case {
    std::optional<std::string> content;
    bool withDescription;
  };
  // A named pipe would wait for a writer for good.
  const std::string pipe = "a named pipe";
  const Case cases[] = {{"", false}, {std::nullopt, true}, {"100\n\xB2\xE2\n", true}, {pipe, true}};
  for (const Case& c : cases) {
    // The file of the previous case has to go first: the missing-file case needs the name unused,
    // and mkfifo fails on a name that exists.
    std::filesystem::remove(dir_.path() / "shopid.txt");
    if (c.content == pipe) {
      ASSERT_EQ(::mkfifo((dir_.pwd() + "shopid.txt").c_str(), 0600), 0);
    } else if (c.content) {
      dir_.write("shopid.txt", *c.content);
    }
    out_.str("");
    const auto exit = expectExit([&] { getShopID(context_); });
    EXPECT_EQ(exit.code, 2);
    EXPECT_EQ(exit.kind, console::ExitKind::Delayed);
    const std::string head = "Error:请检查shopid.txt文件是否正常！\n";
    if (c.withDescription) {
      EXPECT_EQ(printed().rfind(head + " ", 0), 0u) << printed();
      // Beyond the heading there must be more than the leading space and the final newline, so the
      // description itself cannot be empty.
      EXPECT_GT(printed().size(), head.size() + 2);
    } else {
      EXPECT_EQ(printed(), head + "\n");
    }
  }
}

}  // namespace
}  // namespace morvane::run
