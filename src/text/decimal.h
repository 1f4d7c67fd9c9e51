// Numbers as the settings write them: whole numbers and decimals read from
// text, and decimals printed in their shortest form with at least one decimal
// place (0.5, 1.0, 27.03, 1e-05).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace morvane::text {

// Decimal digits with an optional sign, blanks around them allowed.
std::optional<long long> parseWholeNumber(std::string_view text);

// A finite decimal (digits, optional sign, fraction and exponent), blanks
// around it allowed. "inf" and "nan" are not numbers here.
std::optional<double> parseDecimal(std::string_view text);

// Shortest text that reads back as the same double, with at least one decimal
// place; exponent form below 1e-4 and from 1e16 on.
std::string formatDecimal(double value);

// total + more, stopping at the largest or smallest long long instead of
// wrapping round.
long long saturatingAdd(long long total, long long more);

// Trims blanks (space, tab, carriage return, line feed, form feed, vertical tab).
std::string_view trimBlanks(std::string_view text);

}  // namespace morvane::text
