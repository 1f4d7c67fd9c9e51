#include "text/encoded_word.h"

#include <algorithm>

#include "text/base64.h"

namespace morvane::text {

std::string headerText(std::string_view utf8) {
  const bool plain = std::all_of(utf8.begin(), utf8.end(), [](char c) { return c >= 0x20 && c < 0x7F; }) &&
                     utf8.find("=?") == std::string_view::npos;
  if (plain) return std::string(utf8);
  return "=?UTF-8?B?" + encodeBase64(utf8) + "?=";
}

}  // namespace morvane::text
