#include "platform/json_reading.h"

#include "text/json_depth.h"
#include "text/printable.h"

namespace morvane::platform {

std::optional<Json> parseJson(std::string_view text) {
  if (!text::jsonNestingWithin(text)) return std::nullopt;  // printing or copying it would overflow the stack
  Json value = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

const Json* memberAt(const Json& root, std::initializer_list<std::string_view> path) {
  const Json* node = &root;
  for (const std::string_view key : path) {
    if (!node->is_object()) return nullptr;
    const auto it = node->find(key);
    if (it == node->end()) return nullptr;
    node = &*it;
  }
  return node;
}

std::string displayText(const Json& value) {
  if (value.is_string()) return text::printable(value.get<std::string>());
  // A list or object where a text or number belongs is named, not written out.
  if (value.is_array()) return "[…]";
  if (value.is_object()) return "{…}";
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace morvane::platform
