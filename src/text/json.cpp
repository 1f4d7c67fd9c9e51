#include "text/json.h"

#include "text/json_depth.h"
#include "text/printable.h"

namespace morvane::text {

std::optional<Json> parseJson(std::string_view text) {
  if (!jsonNestingWithin(text)) return std::nullopt;  // printing or copying it would overflow the stack
  Json value = Json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

std::string displayText(const Json& value) {
  if (value.is_string()) return printable(value.get<std::string>());
  // A list or object where a text or number belongs is named, not written out.
  if (value.is_array()) return "[…]";
  if (value.is_object()) return "{…}";
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace morvane::text
