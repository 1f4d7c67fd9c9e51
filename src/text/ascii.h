// ASCII letter case, for names that the protocols and our files define as
// case-insensitive (header names, INI keys, flag words, address schemes),
// and hexadecimal digits.
// Bytes outside A-Z stay as they are, whatever the locale.
#pragma once

#include <string>
#include <string_view>

namespace morvane::text {

std::string lowerAscii(std::string_view text);

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b);

// The value of a hexadecimal digit (either case), or -1.
int hexDigitValue(char c);

}  // namespace morvane::text
