// Percent-encoding and decoding of address parts.
#pragma once

#include <string>
#include <string_view>

namespace morvane::text {

// Every byte but the unreserved ASCII letters, digits and "-._~" as %XX.
std::string percentEncode(std::string_view text);

// %XX escapes to bytes, read as UTF-8; an invalid sequence becomes U+FFFD.
// "+" stays "+"; a "%" without two hex digits stays as it is.
std::string percentDecodeUtf8(std::string_view text);

}  // namespace morvane::text
