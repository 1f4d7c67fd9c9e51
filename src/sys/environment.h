// Looking up environment variables through a function, so that tests pass a
// table instead of the process environment.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace morvane::sys {

// One variable's value, or nullopt when it is absent.
using EnvironmentLookup = std::function<std::optional<std::string>(const std::string& name)>;

// Replaces `value` with the variable `name` when it is set and not empty.
inline void overrideFromEnvironment(const EnvironmentLookup& lookup, const std::string& name, std::string& value) {
  if (const auto found = lookup(name); found && !found->empty()) value = *found;
}

}  // namespace morvane::sys
