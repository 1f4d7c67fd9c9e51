/*
 * Cuts text into lines or list items and rewrites line breaks. Lines come back as views into the
 * caller's text, which must outlive them, while items and rewritten text are copies.
 */
#include "text/lines.h"

#include "text/decimal.h"

namespace morvane::text {

std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  forEachLine(text, [&](std::size_t offset, std::size_t length) { lines.push_back(text.substr(offset, length)); });
  return lines;
}

std::vector<std::string> listItems(std::string_view list, std::string_view separators) {
  std::vector<std::string> items;
  while (true) {
    const std::size_t end = list.find_first_of(separators);
    // With no separator left, end is npos and substr takes the whole rest as the last item.
    const std::string_view item = trimBlanks(list.substr(0, end));
    if (!item.empty()) items.emplace_back(item);
    if (end == std::string_view::npos) return items;
    list.remove_prefix(end + 1);
  }
}

std::string withLineBreaks(std::string_view text, std::string_view lineBreak) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    if (c == '\n') {
      out += lineBreak;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace morvane::text
