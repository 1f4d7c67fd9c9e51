#include "run/shop_list.h"

#include <bit>
#include <functional>
#include <limits>

#include "console/exit_request.h"
#include "sys/files.h"
#include "text/lines.h"
#include "text/utf8.h"

namespace morvane::run {
namespace {

constexpr char kShopFileError[] = "Error:请检查shopid.txt文件是否正常！\n";

}  // namespace

ShopList ShopList::fromLines(std::string text) {
  ShopList list;
  list.text_ = std::move(text);
  text::forEachLine(list.text_, [&](std::size_t offset, std::size_t length) {
    list.spans_.push_back({static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(length)});
  });
  return list;
}

ShopList ShopList::fromLineFeeds(std::string text) {
  ShopList list;
  list.text_ = std::move(text);
  std::size_t start = 0;
  // Each search resumes just past the last line feed. For "a\r\nb\n" the entries are "a\r", "b"
  // and, from the push after the loop, an empty one.
  for (std::size_t i = list.text_.find('\n'); i != std::string::npos; i = list.text_.find('\n', start)) {
    list.spans_.push_back({static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(i - start)});
    start = i + 1;
  }
  list.spans_.push_back({static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(list.text_.size() - start)});
  return list;
}

void ShopList::removeDuplicates() {
  // Open addressing over a flat table of (hash, entry index) slots: one
  // cache-friendly probe per entry, string comparison only on equal hashes.
  struct Slot {
    std::uint32_t hash;
    std::uint32_t index;  // kEmpty when free
  };
  // No entry of a file read by getShopID can have this index: its size limit is one lower, and n
  // bytes give at most n + 1 entries.
  constexpr std::uint32_t kEmpty = std::numeric_limits<std::uint32_t>::max();
  // A power of two lets the mask replace a modulo, and at least half the slots stay free, so each
  // probe ends. For 5 entries, 12 rounds up to 16 slots and the mask is 15.
  const std::size_t capacity = std::bit_ceil(spans_.size() * 2 + 2);
  const std::size_t mask = capacity - 1;
  std::vector<Slot> table(capacity, Slot{0, kEmpty});

  std::size_t kept = 0;
  for (std::size_t i = 0; i < spans_.size(); ++i) {
    const std::string_view entry = (*this)[i];
    const auto hash = static_cast<std::uint32_t>(std::hash<std::string_view>{}(entry));
    bool seen = false;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
      Slot& s = table[slot];
      if (s.index == kEmpty) {
        // The index is the entry's place after compaction. It becomes valid when the span is
        // copied to spans_[kept] below, before the next entry is compared.
        s = {hash, static_cast<std::uint32_t>(kept)};
        break;
      }
      if (s.hash == hash && (*this)[s.index] == entry) {
        seen = true;
        break;
      }
    }
    // kept never runs ahead of i, so no unread span is overwritten: a, b, a, c becomes a, b, c.
    if (!seen) spans_[kept++] = spans_[i];
  }
  spans_.resize(kept);
}

ShopList::Blanked ShopList::blankUnusableEntries() {
  Blanked blanked;
  for (std::size_t i = 0; i < spans_.size(); ++i) {
    const std::string_view entry = (*this)[i];
    if (entry.size() <= kMaxShopIdBytes && entry.find('\0') == std::string_view::npos) continue;
    if (blanked.count++ == 0) blanked.first = i;
    // A zero length makes the entry an empty string, which both walk modes pass over.
    spans_[i].length = 0;
  }
  return blanked;
}

void reportBlankedEntries(const RunContext& context, const std::string& source, const ShopList::Blanked& blanked) {
  if (blanked.count == 0) return;
  context.console.print(source + "中有 " + std::to_string(blanked.count) + " 行不是店铺 ID（含有 NUL 字节或长于 " +
                        std::to_string(kMaxShopIdBytes) + " 字节），已跳过；第一处在第 " +
                        std::to_string(blanked.first + 1) + " 行");
}

std::optional<std::string> readShopFile(const std::string& pwd, std::string& error) {
  sys::ReadFault fault = sys::ReadFault::None;
  // Positions are held in 32 bits.
  auto bytes = sys::readFile(pwd + "shopid.txt", error, std::numeric_limits<std::uint32_t>::max() - 1, &fault);
  if (fault == sys::ReadFault::TooLarge) error = "shopid.txt 超过 4 GiB";
  if (bytes && !text::isValidUtf8(*bytes)) error = "shopid.txt 不是有效的 UTF-8 文本";
  if (!bytes || !error.empty() || bytes->empty()) return std::nullopt;
  return bytes;
}

ShopList getShopID(const RunContext& context) {
  std::string error;
  auto bytes = readShopFile(context.values.pwd, error);
  if (!bytes) {
    context.console.print(error.empty() ? std::string(kShopFileError) : std::string(kShopFileError) + " " + error);
    console::exitCodeFun(console::ExitCause::NoShopFile);
  }
  ShopList list = ShopList::fromLines(std::move(*bytes));
  reportBlankedEntries(context, "shopid.txt ", list.blankUnusableEntries());
  return list;
}

}  // namespace morvane::run
