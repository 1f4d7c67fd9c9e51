/*
 * Measures byte strings through one shared step, wellFormedPrefix, which looks at the sequence at
 * an index without reading past the end. Validation, counting and lossy decoding move on by the
 * length it leads to, at least 1, so their loops end on malformed input too. Encoding a code point
 * and cutting text to a character count do without it; the cut only tells lead from continuation
 * bytes.
 */
#include "text/utf8.h"

namespace morvane::text {
namespace {

// How many bytes of the sequence starting at bytes[i] are well-formed so far
// (at least 1), and how many the sequence needs.
struct Prefix {
  std::size_t valid;
  std::size_t needed;
};

// Needs i < bytes.size(), since the lead byte is read unchecked. Only the second byte can have a
// narrowed range: for ED A0 80 high is 9F, so A0 fails and the result is 1 of 3.
Prefix wellFormedPrefix(std::string_view bytes, std::size_t i) {
  const auto byteAt = [&](std::size_t k) { return static_cast<unsigned char>(bytes[k]); };
  const unsigned char lead = byteAt(i);
  if (lead < 0x80) return {1, 1};
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // overlong
    if (lead == 0xED) high = 0x9F;  // surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;   // overlong
    if (lead == 0xF4) high = 0x8F;  // beyond U+10FFFF
  } else {
    // The unequal numbers mark the byte as malformed, while valid = 1 still moves a caller past
    // it.
    return {1, 2};  // never a lead byte
  }
  std::size_t valid = 1;
  if (i + 1 < bytes.size() && byteAt(i + 1) >= low && byteAt(i + 1) <= high) {
    valid = 2;
    while (valid < length && i + valid < bytes.size() && byteAt(i + valid) >= 0x80 && byteAt(i + valid) <= 0xBF) {
      ++valid;
    }
  }
  return {valid, length};
}

// Length of the well-formed sequence starting at bytes[i], or 0 when malformed.
std::size_t sequenceLength(std::string_view bytes, std::size_t i) {
  const Prefix prefix = wellFormedPrefix(bytes, i);
  return prefix.valid == prefix.needed ? prefix.valid : 0;
}

}  // namespace

std::size_t characterLength(std::string_view text, std::size_t at) {
  const std::size_t length = sequenceLength(text, at);
  return length == 0 ? 1 : length;
}

bool isValidUtf8(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    const std::size_t length = sequenceLength(bytes, i);
    if (length == 0) return false;
    i += length;
  }
  return true;
}

std::size_t countCodePoints(std::string_view bytes) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < bytes.size(); ++count) i += characterLength(bytes, i);
  return count;
}

std::string decodeUtf8Lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    const Prefix prefix = wellFormedPrefix(bytes, i);
    if (prefix.valid == prefix.needed) {
      out.append(bytes.substr(i, prefix.valid));
    } else {
      // E2 82 41 gives 2 of 3: one replacement stands for E2 82, and the scan goes on at 41,
      // keeping the letter A.
      out += "\xEF\xBF\xBD";  // U+FFFD for each maximal ill-formed part
    }
    i += prefix.valid;
  }
  return out;
}

void appendUtf8(std::string& out, char32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string_view firstCharacters(std::string_view text, std::size_t count) {
  std::size_t at = 0;
  // Continuation bytes fail the first test and leave seen alone, so the loop breaks on the lead
  // byte after `count` characters. With count 1, C3 A9 78 stops at 2, keeping both bytes of the
  // first character.
  for (std::size_t seen = 0; at < text.size(); ++at) {
    // A character starts at every byte that does not continue one.
    if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && seen++ == count) break;
  }
  return text.substr(0, at);
}

}  // namespace morvane::text
