/*
 * Escapes text for Markdown and HTML in one pass over the bytes, so an escape just written is
 * never escaped again; UTF-8 bytes beyond ASCII pass unchanged.
 */
#include "text/markup.h"

namespace morvane::text {

std::string markdownText(std::string_view text) {
  static constexpr std::string_view kAlways = "\\`*_[]<>#|~&";
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  bool lineStart = true;
  bool digitsOnly = false;  // the line so far is a number
  for (const char c : text) {
    if (c == '\n') {
      out += "\n\n";
      lineStart = true;
      digitsOnly = false;
      continue;
    }
    // lineStart stays true, so each blank of a run is replaced and a mark after them still counts
    // as leading: " - a" gives "&nbsp;\- a".
    if (lineStart && c == ' ') {
      out += "&nbsp;";
      continue;
    }
    const bool listMark = lineStart && (c == '-' || c == '+' || c == '=');
    const bool numberMark = digitsOnly && (c == '.' || c == ')');
    if (kAlways.find(c) != std::string_view::npos || listMark || numberMark) out += '\\';
    out += c;
    // Must run before lineStart is cleared, as the first digit depends on it: "12. x" becomes
    // "12\. x", but "v1.2" stays as it is.
    digitsOnly = (lineStart || digitsOnly) && c >= '0' && c <= '9';
    lineStart = false;
  }
  return out;
}

std::string htmlText(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8);
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      case '\n':
        out += "<br/>";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace morvane::text
