#include "push/json_body.h"

namespace morvane::push {

std::string spacedJson(const nlohmann::ordered_json& value) {
  if (value.is_object()) {
    std::string out = "{";
    bool first = true;
    for (const auto& [key, member] : value.items()) {
      if (!first) out += ", ";
      first = false;
      out += nlohmann::ordered_json(key).dump(-1, ' ', true) + ": " + spacedJson(member);
    }
    return out + "}";
  }
  if (value.is_array()) {
    std::string out = "[";
    bool first = true;
    for (const auto& member : value) {
      if (!first) out += ", ";
      first = false;
      out += spacedJson(member);
    }
    return out + "]";
  }
  return value.dump(-1, ' ', /*ensure_ascii=*/true);
}

std::string botTextMessage(const std::string& title, const std::string& content) {
  nlohmann::ordered_json body;
  body["msgtype"] = "text";
  body["text"] = {{"content", title + "\n\n" + content}};
  return spacedJson(body);
}

}  // namespace morvane::push
