#include "text/json.h"

#include "text/ascii.h"
#include "text/json_depth.h"
#include "text/printable.h"
#include "text/utf8.h"

namespace morvane::text {
namespace {

constexpr std::string_view kReplacementEscape = "\\uFFFD";

// The value of the four hex digits at `at`, or nullopt.
std::optional<unsigned> hexQuad(std::string_view text, std::size_t at) {
  if (at + 4 > text.size()) return std::nullopt;
  unsigned value = 0;
  for (std::size_t i = at; i < at + 4; ++i) {
    const int digit = hexDigitValue(text[i]);
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<unsigned>(digit);
  }
  return value;
}

bool isHighSurrogate(unsigned unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(unsigned unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The text with every "\u" escape of a lone surrogate (half of a pair, which
// the JSON grammar allows but no text can hold) replaced by the escape of
// U+FFFD; nullopt when there is none.
std::optional<std::string> withoutLoneSurrogates(std::string_view text) {
  std::optional<std::string> out;
  std::size_t copied = 0;  // text before this is in `out` already
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (!inString) {
      inString = c == '"';
      continue;
    }
    if (c == '"') {
      inString = false;
      continue;
    }
    if (c != '\\') continue;
    if (i + 1 >= text.size() || text[i + 1] != 'u') {
      ++i;  // a one-letter escape
      continue;
    }
    const auto unit = hexQuad(text, i + 2);
    if (!unit) continue;  // the reader refuses it
    std::size_t length = 6;
    bool lone = isLowSurrogate(*unit);
    if (isHighSurrogate(*unit)) {
      const auto next =
          i + 7 < text.size() && text[i + 6] == '\\' && text[i + 7] == 'u' ? hexQuad(text, i + 8) : std::nullopt;
      const bool pairs = next && isLowSurrogate(*next);
      if (pairs) length = 12;
      lone = !pairs;
    }
    if (lone) {
      if (!out) out.emplace();
      out->append(text.substr(copied, i - copied));
      out->append(kReplacementEscape);
      copied = i + length;
    }
    i += length - 1;
  }
  if (out) out->append(text.substr(copied));
  return out;
}

}  // namespace

std::optional<Json> parseJson(std::string_view text) {
  if (!jsonNestingWithin(text)) return std::nullopt;  // printing or copying it would overflow the stack
  // One broken character (a byte that is no UTF-8, half a surrogate pair)
  // reads as U+FFFD rather than losing the whole answer.
  std::optional<std::string> repaired;
  if (!isValidUtf8(text)) repaired = decodeUtf8Lossy(text);
  if (auto whole = withoutLoneSurrogates(repaired ? std::string_view(*repaired) : text)) repaired = std::move(whole);
  Json value = Json::parse(repaired ? std::string_view(*repaired) : text, nullptr, /*allow_exceptions=*/false);
  if (value.is_discarded()) return std::nullopt;
  return value;
}

std::string displayText(const Json& value) {
  if (value.is_string()) return printable(value.get<std::string>());
  // A list or object where a text or number belongs is named, not written out.
  if (value.is_array()) return "[…]";
  if (value.is_object()) return "{…}";
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace morvane::text
