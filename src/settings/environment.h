// The environment step of start-up: variables named like the keys of [main]
// override the file's values, in the key table's environment order
// (keys.h), and announce themselves on the console (cookies and tokens
// without their values). Scheduler panels' names stand in for some
// (TG_PROXY_HOST, BARK_PUSH), the program's own name winning when both are
// given, and add a few (TG_PROXY_AUTH, QYWX_ORIGIN). Main thread, start-up.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "settings/settings.h"
#include "sys/environment.h"

namespace morvane::settings {

using EnvironmentLookup = sys::EnvironmentLookup;

// What became of one variable named like a key (for --check): taken, or
// too short to count (the design's rule: a value counts when it has more
// characters than the key's rule says), its key's default taken instead or
// nothing.
struct VariableOutcome {
  enum class What { Taken, TooShortDefault, TooShortIgnored };
  std::string_view key;
  What what;
  std::size_t characters;
  std::size_t neededMoreThan;
};

// Applies the variables to `settings`. Returns nullopt, or a description of
// a number variable whose value is not a number (the examination stops there;
// start-up refuses such a run). Each variable's outcome goes to `outcomes`
// when given.
std::optional<std::string> applyEnvironment(Settings& settings, const EnvironmentLookup& lookup,
                                            console::Console& console,
                                            std::vector<VariableOutcome>* outcomes = nullptr);

}  // namespace morvane::settings
