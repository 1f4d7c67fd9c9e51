// The Shop list: shop-id texts addressed by position from 0. It keeps the
// source text in one buffer and each entry as a span of it, which keeps a
// million-line list small and its de-duplication fast. Read-only (and so safe
// from both workers) once built.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "run/run_context.h"

namespace morvane::run {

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

 private:
  struct Span {
    std::uint32_t offset;
    std::uint32_t length;
  };
  std::string text_;
  std::vector<Span> spans_;
};

// Reads pwd + "shopid.txt". An empty, missing, unreadable or non-UTF-8 file
// prints the error line and ends the run through the delayed exit, code 2.
ShopList getShopID(const RunContext& context);

}  // namespace morvane::run
