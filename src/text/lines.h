// Splitting text into lines. A carriage return followed by a line feed, a lone
// carriage return and a lone line feed each end one line; a final line break
// yields a final empty line, and an empty text yields one empty line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::text {

// Calls visit(offset, length) for every line of `text`, in order.
template <class Visit>
void forEachLine(std::string_view text, Visit&& visit) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c != '\n' && c != '\r') continue;
    visit(start, i - start);
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    start = i + 1;
  }
  visit(start, text.size() - start);
}

std::vector<std::string_view> splitLines(std::string_view text);

// The items of a list separated by any of `separators` (the "a;b" of a
// setting), blanks around each left out, empty items dropped.
std::vector<std::string> listItems(std::string_view list, std::string_view separators);

// The text with every "\n" written as `lineBreak`.
std::string withLineBreaks(std::string_view text, std::string_view lineBreak);

}  // namespace morvane::text
