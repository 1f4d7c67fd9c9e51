// JSON bodies as the push services are sent them: one line, ", " between
// members, ": " after keys, every non-ASCII character as a \u escape.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace morvane::push {

std::string spacedJson(const nlohmann::ordered_json& value);

// The group bots' text message: {"msgtype": "text", "text": {"content":
// "title\n\ncontent"}}.
std::string botTextMessage(const std::string& title, const std::string& content);

}  // namespace morvane::push
