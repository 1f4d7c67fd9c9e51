/*
 * Turns text into address parts and back, byte by byte, so a non-ASCII character becomes one
 * escape for each of its bytes. The encoders differ in what they let through: percentEncode only
 * unreserved characters, percentEncodeAddress also reserved ones and existing escapes. queryEncode
 * builds on percentEncode, and queryString on queryEncode.
 */
#include "text/percent.h"

#include "text/ascii.h"

#include <cctype>

#include "text/utf8.h"

namespace morvane::text {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

void appendEscaped(std::string& out, unsigned char c) {
  out += '%';
  out += kHex[c >> 4];
  out += kHex[c & 0x0F];
}

// The parameter is unsigned because std::isalnum is undefined for the negative values a plain char
// above 0x7F may have.
bool isUnreserved(unsigned char c) { return std::isalnum(c) != 0 || c == '-' || c == '.' || c == '_' || c == '~'; }

// Reserved characters of an address: they stand in one as they are.
bool isReserved(unsigned char c) {
  return std::string_view(":/?#[]@!$&'()*+,;=").find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

std::string percentEncode(std::string_view text) {
  std::string out;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (isUnreserved(c)) {
      out += ch;
    } else {
      appendEscaped(out, c);
    }
  }
  return out;
}

std::string percentEncodeAddress(std::string_view url) {
  std::string out;
  out.reserve(url.size());
  for (std::size_t i = 0; i < url.size(); ++i) {
    const auto c = static_cast<unsigned char>(url[i]);
    // An existing escape stays; a lone "%" is encoded itself.
    const bool escape =
        c == '%' && i + 2 < url.size() && hexDigitValue(url[i + 1]) >= 0 && hexDigitValue(url[i + 2]) >= 0;
    // For an escape only the "%" is let through here; its two digits follow as unreserved
    // characters. So "%20" stays, while "100%" becomes "100%25".
    if (isUnreserved(c) || isReserved(c) || escape) {
      out += static_cast<char>(c);
    } else {
      appendEscaped(out, c);
    }
  }
  return out;
}

std::string queryEncode(std::string_view text) {
  std::string out;
  std::size_t start = 0;
  for (std::size_t blank = text.find(' '); blank != std::string_view::npos; blank = text.find(' ', start)) {
    // Blanks are cut out before encoding, so the "+" added here stays distinct from a literal one:
    // "a b+c" gives "a+b%2Bc".
    out += percentEncode(text.substr(start, blank - start)) + "+";
    start = blank + 1;
  }
  return out + percentEncode(text.substr(start));
}

std::string queryString(std::initializer_list<std::pair<std::string_view, std::string_view>> parameters) {
  std::string out;
  for (const auto& [key, value] : parameters) {
    if (!out.empty()) out += '&';
    out += queryEncode(key) + "=" + queryEncode(value);
  }
  return out;
}

std::string percentDecodeUtf8(std::string_view text) {
  std::string bytes;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hexDigitValue(text[i + 1]) >= 0 && hexDigitValue(text[i + 2]) >= 0) {
      bytes += static_cast<char>(hexDigitValue(text[i + 1]) * 16 + hexDigitValue(text[i + 2]));
      i += 2;
    } else {
      bytes += text[i];
    }
  }
  // Decoding waits until the bytes are collected, since one character may span several escapes:
  // "%C3%A9" is a single é.
  return decodeUtf8Lossy(bytes);
}

}  // namespace morvane::text
