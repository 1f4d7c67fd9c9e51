// An environment for tests: the variables of a map, nothing else.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "sys/environment.h"

namespace morvane::testkit {

// A lookup over `variables`, which must outlive it.
inline sys::EnvironmentLookup environmentOf(const std::map<std::string, std::string>& variables) {
  return [&variables](const std::string& name) -> std::optional<std::string> {
    const auto it = variables.find(name);
    if (it == variables.end()) return std::nullopt;
    return it->second;
  };
}

}  // namespace morvane::testkit
