// JSON bodies as the push services are sent them: one line, ", " between
// members, ": " after keys; every non-ASCII character as a \u escape (as
// the four channels of [main] send it), or as UTF-8 where a service limits
// the body and takes UTF-8 JSON, so that the same text costs a third as
// much. A byte that is not UTF-8 goes as U+FFFD.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace morvane::push {

enum class Characters { Escaped, Utf8 };

std::string spacedJson(const nlohmann::ordered_json& value, Characters characters = Characters::Escaped);

// The group bots' text message: {"msgtype": "text", "text": {"content":
// text}}.
std::string botTextMessage(const std::string& text, Characters characters = Characters::Escaped);

}  // namespace morvane::push
