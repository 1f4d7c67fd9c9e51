// Base64 (standard alphabet, "=" padding).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace morvane::text {

// The decoded bytes, or nullopt when the text is not Base64.
std::optional<std::string> decodeBase64(std::string_view text);

// The bytes as Base64, padded with "=".
std::string encodeBase64(std::string_view bytes);

}  // namespace morvane::text
