/*
 * Reads numbers strictly and prints doubles in one fixed style. Both parsers trim blanks, take off
 * a leading plus and accept only text that std::from_chars consumes to its end. formatDecimal
 * takes the digits from std::to_chars and places the decimal point itself.
 */
#include "text/decimal.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace morvane::text {

long long saturatingAdd(long long total, long long more) {
  long long sum = 0;
  if (__builtin_add_overflow(total, more, &sum)) {
    // Overflow needs both operands to have the same sign, so the sign of more alone tells which
    // limit was passed.
    return more > 0 ? std::numeric_limits<long long>::max() : std::numeric_limits<long long>::min();
  }
  return sum;
}

std::string_view trimBlanks(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\r\n\f\v";
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

std::optional<long long> parseWholeNumber(std::string_view text) {
  text = trimBlanks(text);
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    // from_chars takes no plus sign but does take a minus, so without this check "+-5" would read
    // as -5.
    if (text.starts_with('-')) return std::nullopt;
  }
  if (text.empty() || text.front() == '+') return std::nullopt;
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Refuses values out of range and trailing text, as in "12abc".
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<double> parseDecimal(std::string_view text) {
  text = trimBlanks(text);
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.starts_with('-')) return std::nullopt;
  }
  if (text.empty() || text.front() == '+') return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars also accepts "inf" and "nan", so finiteness is tested separately.
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

std::string formatDecimal(double value) {
  if (std::isnan(value)) return "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  // signbit also sees negative zero, which therefore prints as "-0.0".
  std::string out = std::signbit(value) ? "-" : "";
  value = std::fabs(value);
  if (value == 0) return out + "0.0";

  // Shortest round-trip digits, then laid out the way a reader expects.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  const std::string_view scientific(buffer, static_cast<std::size_t>(result.ptr - buffer));
  const auto ePos = scientific.find('e');
  // 27.03 arrives as "2.703e+01" and leaves the digits "2703" and the exponent 1.
  std::string digits(scientific.substr(0, ePos));
  if (digits.size() > 1) digits.erase(1, 1);  // drop the point after the first digit
  const int exponent = std::atoi(std::string(scientific.substr(ePos + 1)).c_str());

  if (exponent < -4 || exponent >= 16) {
    out += digits[0];
    if (digits.size() > 1) out.append(".").append(digits, 1);
    out += exponent < 0 ? "e-" : "e+";
    const int magnitude = std::abs(exponent);
    if (magnitude < 10) out += '0';
    out += std::to_string(magnitude);
    return out;
  }
  if (exponent < 0) {
    // 0.05 has the digit "5" and the exponent -2, so one zero goes between the point and the
    // digit.
    return out.append("0.").append(static_cast<std::size_t>(-exponent - 1), '0').append(digits);
  }
  const auto intLength = static_cast<std::size_t>(exponent) + 1;
  if (digits.size() <= intLength) {
    // 1500 has the digits "15" and an intLength of 4, so two zeros are filled in: "1500.0".
    return out.append(digits).append(intLength - digits.size(), '0').append(".0");
  }
  return out.append(digits, 0, intLength).append(".").append(digits, intLength);
}

}  // namespace morvane::text
