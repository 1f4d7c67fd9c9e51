#include "text/gbk.h"

#include "text/gbk_table.inc"
#include "text/utf8.h"

namespace morvane::text {

namespace {

// The character of a byte above 0x7F that stands alone, or 0.
char16_t singleByte(unsigned char byte) {
  for (const auto& entry : kGbkSingles) {
    if (entry[0] == byte) return entry[1];
  }
  return 0;
}

// The character of a lead and a trail byte, or 0.
char16_t pair(unsigned char lead, unsigned char trail) {
  if (lead < kGbkFirstLead || lead == 0xFF || trail < kGbkFirstTrail || trail == 0xFF) return 0;
  return kGbkPairs[(lead - kGbkFirstLead) * kGbkTrails + (trail - kGbkFirstTrail)];
}

}  // namespace

std::optional<std::string> gbkToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size() * 3 / 2);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte < 0x80) {
      out.push_back(static_cast<char>(byte));
      continue;
    }
    if (const char16_t single = singleByte(byte); single != 0) {
      appendUtf8(out, single);
      continue;
    }
    if (i + 1 == bytes.size()) return std::nullopt;
    const char16_t character = pair(byte, static_cast<unsigned char>(bytes[++i]));
    if (character == 0) return std::nullopt;
    appendUtf8(out, character);
  }
  return out;
}

}  // namespace morvane::text
