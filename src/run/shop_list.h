// The Shop list: shop-id texts addressed by position from 0. It keeps the
// source text in one buffer and each entry as a span of it, which keeps a
// million-line list small and its de-duplication fast. Read-only (and so safe
// from both workers) once built.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "run/run_context.h"

namespace morvane::run {

// No shop id comes near this length.
inline constexpr std::size_t kMaxShopIdBytes = 256;

class ShopList {
 public:
  // Entries are the lines of `text` (see text/lines.h): nothing trimmed, a
  // final line break gives a final empty entry, a byte-order mark stays on
  // the first entry. Texts of 4 GiB or more are refused by getShopID.
  static ShopList fromLines(std::string text);
  // Entries are the pieces between "\n" only: a "\r" stays at the end of
  // its entry; a final "\n" gives a final empty entry.
  static ShopList fromLineFeeds(std::string text);

  std::size_t size() const { return spans_.size(); }
  std::string_view operator[](std::size_t position) const {
    return std::string_view(text_).substr(spans_[position].offset, spans_[position].length);
  }

  // Keeps the first occurrence of every entry, in list order; a stable order
  // lets a saved position name the same shop in the next run.
  void removeDuplicates();

  // Empties the entries that can be no shop id (a NUL byte, or more than
  // kMaxShopIdBytes), so that the walk skips them and positions stay.
  // Returns how many, and the position of the first.
  struct Blanked {
    std::size_t count = 0;
    std::size_t first = 0;
  };
  Blanked blankUnusableEntries();

 private:
  struct Span {
    std::uint32_t offset;
    std::uint32_t length;
  };
  std::string text_;
  std::vector<Span> spans_;
};

// Prints how many entries of `source` blankUnusableEntries skipped, if any.
void reportBlankedEntries(const RunContext& context, const std::string& source, const ShopList::Blanked& blanked);

// The text of pwd + "shopid.txt" as the walk takes it; nothing when it is
// missing, unreadable, 4 GiB or more, not UTF-8 (`error` says which) or
// empty (`error` left empty).
std::optional<std::string> readShopFile(const std::string& pwd, std::string& error);

// Reads pwd + "shopid.txt". An empty, missing, unreadable or non-UTF-8 file
// prints the error line and ends the run through the delayed exit, code 2.
// Lines that can be no shop id are skipped with a line saying so.
ShopList getShopID(const RunContext& context);

}  // namespace morvane::run
