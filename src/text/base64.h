// Base64 decoding (standard alphabet, "=" padding).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace morvane::text {

// The decoded bytes, or nullopt when the text is not Base64.
std::optional<std::string> decodeBase64(std::string_view text);

}  // namespace morvane::text
