// A push too long for its channel, split into parts that each fit: at line
// breaks, each part marked "(1/3)", "(2/3)", … on a line of its own; a
// single line longer than a part is cut between what a reader sees as
// characters (text/graphemes.h), and only a single one of those longer than
// a part between code points, never inside a UTF-8 sequence. Nothing is
// left out.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::push {

// How a service counts the length of a message.
enum class Measure {
  Utf16Units,      // characters as Telegram counts them (UTF-16 code units)
  Bytes,           // UTF-8 bytes
  QueryEncoded,    // bytes once query-encoded into an address ("+" for a blank)
  AddressEncoded,  // bytes once percent-encoded into an address ("%20" for a blank)
  JsonUtf8,        // bytes in a UTF-8 JSON string, escapes included
  Markdown,        // UTF-8 bytes once written as Markdown (text::markdownText)
  Html,            // UTF-8 bytes once written as HTML (text::htmlText)
};

std::size_t costOf(std::string_view text, Measure measure);

// `text` alone when its cost is within `budget`; otherwise the marked parts,
// in order, each within `budget` (a budget too small for a mark and one
// character still gets one character per part).
std::vector<std::string> splitReport(std::string_view text, std::size_t budget, Measure measure);

}  // namespace morvane::push
