// The scenario file that morvane-sandbox plays: accounts, shops with their
// gifts, the maker's notice and published list, as one JSON document. The
// format is described in the README ("The sandbox world").
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "sandbox/platform.h"

namespace morvane::sandbox {

struct Scenario {
  std::vector<PlatformAccount> accounts;
  std::vector<PlatformShop> shops;
  std::string notice;                      // the notice's JSON text
  std::vector<std::string> publishedList;  // the published shop list's lines
};

// "FILE: PLACE: PROBLEM", where PLACE is a line and column for text that
// does not parse, or a path such as shops[3].gifts[0].beans.
class ScenarioError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads and checks a scenario; `name` is how errors name the source.
Scenario parseScenario(const std::string& text, const std::string& name);
// A path that is no regular file (a folder, a pipe) fails with its name.
Scenario readScenario(const std::filesystem::path& file);

// Puts the scenario's accounts, shops, notice and list on the platform.
void play(const Scenario& scenario, SandboxPlatform& platform);

// The JD_COOKIE text for the scenario's accounts ("&" between accounts).
std::string cookiesOf(const Scenario& scenario);

}  // namespace morvane::sandbox
