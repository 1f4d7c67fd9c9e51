#include "push/json_body.h"

namespace morvane::push {

std::string spacedJson(const nlohmann::ordered_json& value, Characters characters) {
  const bool ascii = characters == Characters::Escaped;
  const auto dump = [ascii](const nlohmann::ordered_json& scalar) {
    // The replace handler keeps dump from throwing on bytes that are not UTF-8, as the default
    // strict one would.
    return scalar.dump(-1, ' ', ascii, nlohmann::ordered_json::error_handler_t::replace);
  };
  if (value.is_object()) {
    std::string out = "{";
    bool first = true;
    for (const auto& [key, member] : value.items()) {
      if (!first) out += ", ";
      first = false;
      // The key is wrapped as a JSON string so that dump quotes and escapes it.
      out += dump(nlohmann::ordered_json(key)) + ": " + spacedJson(member, characters);
    }
    return out + "}";
  }
  if (value.is_array()) {
    std::string out = "[";
    bool first = true;
    for (const auto& member : value) {
      if (!first) out += ", ";
      first = false;
      out += spacedJson(member, characters);
    }
    return out + "]";
  }
  return dump(value);
}

std::string botTextMessage(const std::string& text, Characters characters) {
  nlohmann::ordered_json body;
  body["msgtype"] = "text";
  body["text"] = {{"content", text}};
  return spacedJson(body, characters);
}

}  // namespace morvane::push
