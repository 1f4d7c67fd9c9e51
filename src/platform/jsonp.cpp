#include "platform/jsonp.h"

#include <re2/re2.h>

namespace morvane::platform {
namespace {

constexpr std::string_view kBlanks = " \t\r\n";

RE2::Options membershipOptions() {
  RE2::Options options;
  options.set_dot_nl(true);
  options.set_case_sensitive(false);
  options.set_log_errors(false);
  return options;
}

std::optional<std::string> firstCapture(const RE2& rule, std::string_view text) {
  std::string capture;
  if (!RE2::PartialMatch(text, rule, &capture)) return std::nullopt;
  return capture;
}

// Where the text after the first match of `prefix` (which ends at the
// callback's "(") begins, or npos.
std::size_t afterPrefix(const RE2& prefix, std::string_view text) {
  re2::StringPiece match;
  if (!RE2::PartialMatch(re2::StringPiece(text.data(), text.size()), prefix, &match)) return std::string_view::npos;
  return static_cast<std::size_t>(match.data() + match.size() - text.data());
}

// The end of the JSON value that starts at `from` (after blanks): strings
// and brackets are respected, so a ")" inside a text does not end it. npos
// when there is no value or it is never closed. The value need not be valid
// JSON; its reader decides that.
std::size_t endOfJsonValue(std::string_view text, std::size_t from) {
  std::size_t i = text.find_first_not_of(kBlanks, from);
  if (i == std::string_view::npos) return i;
  std::size_t depth = 0;
  bool inString = false;
  for (; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        inString = false;
        if (depth == 0) return i + 1;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '{' || c == '[') {
      ++depth;
    } else if (c == '}' || c == ']') {
      if (depth == 0) return std::string_view::npos;
      if (--depth == 0) return i + 1;
    } else if (depth == 0 && (c == ')' || c == ',' || kBlanks.find(c) != std::string_view::npos)) {
      return i;  // the end of a bare number, word or the like
    }
  }
  return std::string_view::npos;
}

// The text from `start` to the closing `close` that follows the value there
// (blanks between them belong to the cut), or nullopt.
std::optional<std::string> cutValue(std::string_view text, std::size_t start, std::string_view close) {
  if (start == std::string_view::npos) return std::nullopt;
  const std::size_t end = endOfJsonValue(text, start);
  if (end == std::string_view::npos) return std::nullopt;
  const std::size_t closing = text.find_first_not_of(kBlanks, end);
  if (closing == std::string_view::npos || text.substr(closing, close.size()) != close) return std::nullopt;
  return std::string(text.substr(start, closing - start));
}

}  // namespace

std::optional<std::string> cutMembershipJson(std::string_view text) {
  static const RE2 prefix(R"((jsonp_.*?\())", membershipOptions());
  static const RE2 rule(R"(jsonp_.*?\((.*?)\);)", membershipOptions());
  if (auto value = cutValue(text, afterPrefix(prefix, text), ");")) return value;
  return firstCapture(rule, text);
}

std::optional<std::string> cutUserInfoJson(std::string_view text) {
  static const RE2 prefix(R"((GetJDUserInfoUnion.*?\())");
  static const RE2 rule(R"(GetJDUserInfoUnion.*?\((.*?)\))");
  auto value = cutValue(text, afterPrefix(prefix, text), ")");
  if (value && value->find('\n') == std::string::npos) return value;
  return firstCapture(rule, text);
}

}  // namespace morvane::platform
