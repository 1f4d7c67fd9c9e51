// The command line. Without an argument the program runs a whole run; each
// option answers at once: the version, the usage, a test push through every
// configured channel, or a check of the settings.
#pragma once

#include <string>
#include <vector>

namespace morvane::settings {

enum class Command { Run, TestPush, Check, Version, Help, Unknown };

struct CommandLine {
  Command command = Command::Run;
  std::string unknown;  // the first argument not understood (Command::Unknown)
};

// `arguments` without the program's name.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

// The options, one per line, for --help and for an unknown argument.
std::string usage();

// What --version prints.
std::string versionLine();

}  // namespace morvane::settings
