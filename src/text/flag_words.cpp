/*
 * Reads flag words in two ways: one compares exact spellings and takes any other text, even an
 * empty one, as true; the other ignores case and can answer that the text is no flag.
 */
#include "text/flag_words.h"

#include <algorithm>
#include <array>
#include <string>

#include "text/ascii.h"

namespace morvane::text {

bool getBool(std::string_view text) {
  constexpr std::array<std::string_view, 4> kFalseWords = {"False", "no", "false", "No"};
  return std::find(kFalseWords.begin(), kFalseWords.end(), text) == kFalseWords.end();
}

// Blanks are not trimmed: "yes " gives nullopt.
std::optional<bool> readFlagWord(std::string_view text) {
  const std::string lower = text::lowerAscii(text);
  if (lower == "1" || lower == "yes" || lower == "true" || lower == "on") return true;
  if (lower == "0" || lower == "no" || lower == "false" || lower == "off") return false;
  return std::nullopt;
}

}  // namespace morvane::text
