/*
 * Passes plain ASCII through and turns other text into encoded words: a single one in headerText,
 * as many as the length needs in the other functions. plainText makes the choice, and text holding
 * "=?" counts as not plain, since a mail reader could take it for an encoded word.
 */
#include "text/encoded_word.h"

#include <algorithm>

#include "text/base64.h"

namespace morvane::text {

namespace {

bool plainText(std::string_view utf8) {
  return std::all_of(utf8.begin(), utf8.end(), [](char c) { return c >= 0x20 && c < 0x7F; }) &&
         utf8.find("=?") == std::string_view::npos;
}

std::string encodedWord(std::string_view utf8) { return "=?UTF-8?B?" + encodeBase64(utf8) + "?="; }

// 45 bytes make 60 characters of Base64: with "=?UTF-8?B?" and "?=", 72.
constexpr std::size_t kWordBytes = 45;

// A quoted name up to this length keeps its header line short.
constexpr std::size_t kLongestQuotedName = 64;

}  // namespace

std::string headerText(std::string_view utf8) { return plainText(utf8) ? std::string(utf8) : encodedWord(utf8); }

std::string foldedHeaderText(std::string_view utf8) {
  if (plainText(utf8)) return std::string(utf8);
  return encodedWords(utf8);
}

std::string mailDisplayName(std::string_view utf8) {
  if (!plainText(utf8) || utf8.size() > kLongestQuotedName) return encodedWords(utf8);
  std::string quoted = "\"";
  for (const char c : utf8) {
    // A bare quote would end the quoted string early, and a bare backslash would swallow the
    // character after it.
    if (c == '"' || c == '\\') quoted += '\\';
    quoted += c;
  }
  return quoted + "\"";
}

std::string encodedWords(std::string_view utf8) {
  std::string out;
  while (!utf8.empty()) {
    std::size_t cut = std::min(kWordBytes, utf8.size());
    // Back to the start of a character.
    while (cut < utf8.size() && cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80) --cut;
    // A run of 45 continuation bytes offers no character start, so the full length is cut; a cut
    // of 0 would loop forever.
    if (cut == 0) cut = std::min(kWordBytes, utf8.size());
    out += (out.empty() ? "" : "\r\n ") + encodedWord(utf8.substr(0, cut));
    utf8.remove_prefix(cut);
  }
  return out;
}

}  // namespace morvane::text
