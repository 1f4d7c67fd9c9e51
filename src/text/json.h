// Reading JSON from outside (platform answers, push answers, the notice, the
// progress record) without exceptions: a text that is not JSON, a missing
// member, or a step through something that is not an object gives nullopt or
// nullptr.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace morvane::text {

using Json = nlohmann::json;

// The JSON text, or nullopt when it is not JSON or nests deeper than
// kMaxJsonDepth levels. A byte that is no UTF-8 and the escape of a lone
// surrogate read as U+FFFD; the rest of the text reads as it stands.
std::optional<Json> parseJson(std::string_view text);

// The member at `path` (object keys), or nullptr. For json and ordered_json.
template <class AnyJson>
const AnyJson* memberAt(const AnyJson& root, std::initializer_list<std::string_view> path) {
  const AnyJson* node = &root;
  for (const std::string_view key : path) {
    if (!node->is_object()) return nullptr;
    const auto it = node->find(key);
    if (it == node->end()) return nullptr;
    node = &*it;
  }
  return node;
}

// The text member `key`, or nullopt when it is missing or no text.
template <class AnyJson>
std::optional<std::string> textMember(const AnyJson& object, std::string_view key) {
  const AnyJson* member = memberAt(object, {key});
  if (member == nullptr || !member->is_string()) return std::nullopt;
  return member->template get<std::string>();
}

// The whole-number member `key` (a count beyond the largest long long reads
// as the largest), or nullopt when it is missing or no whole number.
template <class AnyJson>
std::optional<long long> wholeMember(const AnyJson& object, std::string_view key) {
  const AnyJson* member = memberAt(object, {key});
  if (member == nullptr || !member->is_number_integer()) return std::nullopt;
  if (member->is_number_unsigned() &&
      member->template get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<long long>::max())) {
    return std::numeric_limits<long long>::max();
  }
  return member->template get<long long>();
}

// The number member `key` (whole or not), or nullopt.
template <class AnyJson>
std::optional<double> numberMember(const AnyJson& object, std::string_view key) {
  const AnyJson* member = memberAt(object, {key});
  if (member == nullptr || !member->is_number()) return std::nullopt;
  return member->template get<double>();
}

// A value as a console line or record file shows it: texts with their control
// characters replaced (printable.h), numbers, flags and null as JSON, lists
// and objects only by their brackets.
std::string displayText(const Json& value);

}  // namespace morvane::text
