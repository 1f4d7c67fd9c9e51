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

#include "console/console.h"
#include "settings/settings.h"
#include "sys/environment.h"

namespace morvane::settings {

using EnvironmentLookup = sys::EnvironmentLookup;

// Applies the variables to `settings`. Returns nullopt, or a description of
// a number variable whose value is not a number (the examination stops there;
// start-up refuses such a run).
std::optional<std::string> applyEnvironment(Settings& settings, const EnvironmentLookup& lookup,
                                            console::Console& console);

}  // namespace morvane::settings
