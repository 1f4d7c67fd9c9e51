/*
 * Makes text fit to show by putting U+FFFD in place of control characters. printableFileName runs
 * printable first and then drops zero-width characters and direction controls, which could make a
 * name look different from what it is.
 */
#include "text/printable.h"

namespace morvane::text {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool isLayout(unsigned char c) { return c == '\n' || c == '\r' || c == '\t'; }

}  // namespace

std::string printable(std::string_view text, Layout layout) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    const bool c0 = c < 0x20 || c == 0x7F;
    // C1 controls are U+0080 to U+009F: 0xC2 followed by 0x80 to 0x9F.
    const bool c1 = c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F &&
                    static_cast<unsigned char>(text[i + 1]) >= 0x80;
    // Layout::Keep spares only line feed, carriage return and tab; without it they are replaced
    // too.
    if (c0 && !(layout == Layout::Keep && isLayout(c))) {
      out += kReplacement;
    } else if (c1) {
      out += kReplacement;
      // The second byte belongs to the same control, so C2 9B gives one U+FFFD; copied alone it
      // would be invalid UTF-8. C2 A9 (©) is no control and passes.
      ++i;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string printableFileName(std::string_view name) {
  const std::string shown = printable(name);
  std::string out;
  out.reserve(shown.size());
  for (std::size_t i = 0; i < shown.size(); ++i) {
    // All of them are E2 80 8B..8F, E2 80 AA..AE or E2 81 A6..A9 in UTF-8.
    if (shown[i] == '\xE2' && i + 2 < shown.size()) {
      const auto second = static_cast<unsigned char>(shown[i + 1]);
      const auto third = static_cast<unsigned char>(shown[i + 2]);
      const bool invisible =
          (second == 0x80 && ((third >= 0x8B && third <= 0x8F) || (third >= 0xAA && third <= 0xAE))) ||
          (second == 0x81 && third >= 0xA6 && third <= 0xA9);
      if (invisible) {
        // With the loop's own step this passes all three bytes, so E2 80 AE (U+202E) leaves
        // nothing behind.
        i += 2;
        continue;
      }
    }
    out += shown[i];
  }
  return out;
}

}  // namespace morvane::text
