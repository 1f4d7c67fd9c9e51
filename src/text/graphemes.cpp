#include "text/graphemes.h"

#include "text/utf8.h"

namespace morvane::text {
namespace {

// The code point of the sequence at `at` that is `length` bytes long.
char32_t codePointAt(std::string_view text, std::size_t at, std::size_t length) {
  const auto byte = [&](std::size_t i) { return static_cast<char32_t>(static_cast<unsigned char>(text[at + i])); };
  switch (length) {
    case 2:
      return ((byte(0) & 0x1F) << 6) | (byte(1) & 0x3F);
    case 3:
      return ((byte(0) & 0x0F) << 12) | ((byte(1) & 0x3F) << 6) | (byte(2) & 0x3F);
    case 4:
      return ((byte(0) & 0x07) << 18) | ((byte(1) & 0x3F) << 12) | ((byte(2) & 0x3F) << 6) | (byte(3) & 0x3F);
    default:
      return byte(0);
  }
}

bool within(char32_t c, char32_t first, char32_t last) { return c >= first && c <= last; }

// Code points that extend the one before them rather than start anew.
bool extends(char32_t c) {
  return within(c, 0x0300, 0x036F) ||    // combining diacritical marks
         within(c, 0x1AB0, 0x1AFF) ||    // their extension
         within(c, 0x1DC0, 0x1DFF) ||    // their supplement
         within(c, 0x20D0, 0x20FF) ||    // marks for symbols, the keycap U+20E3 among them
         within(c, 0xFE20, 0xFE2F) ||    // half marks
         within(c, 0xFE00, 0xFE0F) ||    // variation selectors
         within(c, 0x1F3FB, 0x1F3FF) ||  // skin tones
         within(c, 0xE0020, 0xE007F) ||  // tags (subdivision flags)
         within(c, 0xE0100, 0xE01EF) ||  // variation selectors supplement
         within(c, 0x3099, 0x309A);      // kana voicing marks
}

bool regionalIndicator(char32_t c) { return within(c, 0x1F1E6, 0x1F1FF); }

constexpr char32_t kZeroWidthJoiner = 0x200D;

}  // namespace

std::size_t clusterLength(std::string_view text, std::size_t at) {
  std::size_t end = at + characterLength(text, at);
  const char32_t first = codePointAt(text, at, end - at);
  bool pairedFlag = false;
  while (end < text.size()) {
    const std::size_t length = characterLength(text, end);
    const char32_t next = codePointAt(text, end, length);
    if (extends(next)) {
      end += length;
    } else if (next == kZeroWidthJoiner) {
      end += length;
      if (end < text.size()) end += characterLength(text, end);  // the joined one
    } else if (regionalIndicator(first) && regionalIndicator(next) && !pairedFlag) {
      end += length;
      pairedFlag = true;
    } else {
      break;
    }
  }
  return end - at;
}

}  // namespace morvane::text
