// Reading members out of the platform's answers without exceptions: a
// missing member, or a step through something that is not an object, gives
// nullptr.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace morvane::platform {

using Json = nlohmann::json;

// The JSON text, or nullopt when it is not JSON or nests deeper than
// text::kMaxJsonDepth levels.
std::optional<Json> parseJson(std::string_view text);

// The member at `path` (object keys), or nullptr.
const Json* memberAt(const Json& root, std::initializer_list<std::string_view> path);

// A value as a console line or record file shows it: texts with their control
// characters replaced (text/printable.h), numbers, flags and null as JSON,
// lists and objects only by their brackets.
std::string displayText(const Json& value);

}  // namespace morvane::platform
