#include "text/lines.h"

namespace morvane::text {

std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  forEachLine(text, [&](std::size_t offset, std::size_t length) { lines.push_back(text.substr(offset, length)); });
  return lines;
}

}  // namespace morvane::text
