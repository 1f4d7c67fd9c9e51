/*
 * Drives a Console over string streams, so that each test can compare the exact bytes printed and
 * the text collected for the report. Input is supplied by filling the input stream before a read.
 * The report is checked apart from the output, because only message() adds to it here.
 */
#include "console/console.h"

#include <gtest/gtest.h>

#include <sstream>

#include "settings/settings.h"

namespace morvane::console {
namespace {

class ConsoleTest : public ::testing::Test {
 protected:
  // Both streams come before console_, whose initializer takes them: members are built in
  // declaration order.
  std::ostringstream out_;
  std::istringstream in_;
  Console console_{out_, in_};
};

TEST_F(ConsoleTest, MessagesArePrintedAndCollectedEachAfterALineBreak) {
  console_.message("A");
  console_.message("B\nC");
  EXPECT_EQ(out_.str(), "A\nB\nC\n");
  EXPECT_EQ(console_.report(), "\nA\nB\nC");
}

// Whatever a line holds from outside (a shop id, a push service's error
// text), the terminal never obeys a control sequence in it.
TEST_F(ConsoleTest, EveryWayOutPassesThePrintableFilter) {
  const std::string sequence = "\x1B]0;owned\x07\x1B[2J";
  // Only ESC and BEL are replaced, one U+FFFD each; the printable rest of the sequence stays as
  // plain text.
  const std::string shown = "\xEF\xBF\xBD]0;owned\xEF\xBF\xBD\xEF\xBF\xBD[2J";
  console_.print("a" + sequence);
  console_.write("\rb" + sequence + "\n");
  console_.message("c\t" + sequence);
  console_.printinfo("d" + sequence, true);
  EXPECT_EQ(out_.str(), "a" + shown + "\n\rb" + shown + "\nc\t" + shown + "\nd" + shown + "\n");
  EXPECT_EQ(console_.report(), "\nc\t" + shown);
}

TEST_F(ConsoleTest, DetailLinesShowOnlyWhenPrintlogIsFalse) {
  for (const settings::Flag printlog : {settings::Flag::Unset, settings::Flag::True, settings::Flag::False}) {
    settings::Settings settings;
    settings.printlog = printlog;
    console_.printinfo(printlog == settings::Flag::False ? "false" : "hidden", settings::showsDetails(settings));
  }
  // Unset hides the line just as True does.
  EXPECT_EQ(out_.str(), "false\n");
  EXPECT_EQ(console_.report(), "");
}

TEST_F(ConsoleTest, ReadsOneLineAfterThePromptAndNothingFromAClosedInput) {
  in_.str("1\n");
  EXPECT_EQ(console_.readLine("正在等待您的选择："), "1");
  EXPECT_EQ(console_.readLine("again:"), std::nullopt);
  EXPECT_EQ(out_.str(), "正在等待您的选择：again:");
}

}  // namespace
}  // namespace morvane::console
