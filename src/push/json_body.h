// JSON bodies as the push services are sent them: one line, ", " between
// members, ": " after keys, every non-ASCII character as a \u escape.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace morvane::push {

std::string spacedJson(const nlohmann::ordered_json& value);

}  // namespace morvane::push
