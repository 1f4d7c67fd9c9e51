// UTF-8 checks and counting. Everything inside the program is UTF-8; these
// helpers decide whether outside bytes (files, environment) are.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace morvane::text {

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates,
// nothing beyond U+10FFFF).
bool isValidUtf8(std::string_view bytes);

// The length in bytes of the well-formed sequence that starts at `at`, or 1
// for a byte that starts none (a malformed sequence goes byte by byte).
std::size_t characterLength(std::string_view text, std::size_t at);

// Number of code points; each byte of a malformed sequence counts as one.
std::size_t countCodePoints(std::string_view bytes);

// The bytes as UTF-8 text, each maximal ill-formed part replaced by U+FFFD.
std::string decodeUtf8Lossy(std::string_view bytes);

// The first `count` characters (code points) of UTF-8 text; all of it when shorter.
std::string_view firstCharacters(std::string_view text, std::size_t count);

// Appends the UTF-8 form of a code point (U+FFFD for one that cannot be encoded).
void appendUtf8(std::string& out, char32_t codePoint);

// The byte-order mark as UTF-8 bytes.
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

}  // namespace morvane::text
