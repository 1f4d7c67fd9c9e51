#include "text/lines.h"

namespace morvane::text {

std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  forEachLine(text, [&](std::size_t offset, std::size_t length) { lines.push_back(text.substr(offset, length)); });
  return lines;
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
