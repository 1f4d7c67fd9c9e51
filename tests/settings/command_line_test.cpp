/*
 * Checks that the command line holds at most one option, that no argument means a normal run, and
 * that the argument at fault is handed back.
 */
#include "settings/command_line.h"

#include <gtest/gtest.h>

namespace morvane::settings {
namespace {

TEST(CommandLineTest, EachOptionStandsAloneAndAnythingElseIsUnknown) {
  struct Case {
    std::vector<std::string> arguments;
    Command command;
    std::string unknown;
  };
  // Case counts, so --Version and -v are unknown. With two arguments the second is blamed, even if
  // it is valid alone.
  const Case cases[] = {
      {{}, Command::Run, ""},
      {{"--test-push"}, Command::TestPush, ""},
      {{"--version"}, Command::Version, ""},
      {{"-V"}, Command::Version, ""},
      {{"--help"}, Command::Help, ""},
      {{"-h"}, Command::Help, ""},
      {{"--Version"}, Command::Unknown, "--Version"},
      {{"-v"}, Command::Unknown, "-v"},
      {{""}, Command::Unknown, ""},
      {{"run"}, Command::Unknown, "run"},
      {{"--test-push", "--help"}, Command::Unknown, "--help"},
  };
  for (const Case& c : cases) {
    const CommandLine line = parseCommandLine(c.arguments);
    // An empty list has no first element to show in a failure message.
    const std::string shown = c.arguments.empty() ? "(none)" : c.arguments[0];
    EXPECT_EQ(line.command, c.command) << shown;
    EXPECT_EQ(line.unknown, c.unknown) << shown;
  }
  // The usage text must mention the long options.
  for (const char* option : {"--test-push", "--version", "--help"}) {
    EXPECT_NE(usage().find(option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace morvane::settings
