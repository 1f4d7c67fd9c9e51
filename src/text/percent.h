// Percent-encoding and decoding of address parts.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace morvane::text {

// Every byte but the unreserved ASCII letters, digits and "-._~" as %XX.
std::string percentEncode(std::string_view text);

// An address with the characters that may not stand in one (blanks,
// non-ASCII bytes, controls, a lone "%") percent-encoded; reserved
// characters and existing escapes pass unchanged.
std::string percentEncodeAddress(std::string_view url);

// Query style: like percentEncode, with "+" for a blank.
std::string queryEncode(std::string_view text);

// "key=value&key=value", both sides query-style encoded.
std::string queryString(std::initializer_list<std::pair<std::string_view, std::string_view>> parameters);

// %XX escapes to bytes, read as UTF-8; an invalid sequence becomes U+FFFD.
// "+" stays "+"; a "%" without two hex digits stays as it is.
std::string percentDecodeUtf8(std::string_view text);

}  // namespace morvane::text
