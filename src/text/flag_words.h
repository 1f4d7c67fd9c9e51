// Flag words: getBool for environment values and the stricter flag reader of
// the configuration file.
#pragma once

#include <optional>
#include <string_view>

namespace morvane::text {

// "True", "yes", "true", "Yes" give true; "False", "no", "false", "No" give
// false; any other text gives true (exact letter case: "NO" and "0" are true).
bool getBool(std::string_view text);

// The configuration file's flag reader: 1, yes, true, on and 0, no, false, off
// in any letter case; anything else is no flag.
std::optional<bool> readFlagWord(std::string_view text);

}  // namespace morvane::text
