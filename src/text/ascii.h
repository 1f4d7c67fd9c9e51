// ASCII letter case, for names that the protocols and our files define as
// case-insensitive (header names, INI keys, flag words, address schemes).
// Bytes outside A-Z stay as they are, whatever the locale.
#pragma once

#include <string>
#include <string_view>

namespace morvane::text {

std::string lowerAscii(std::string_view text);

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);

}  // namespace morvane::text
