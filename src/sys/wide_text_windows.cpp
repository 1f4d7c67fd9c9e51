/*
 * Converts in two calls to the Windows API, the first to measure and the second to fill a string
 * of exactly that length.
 */
#include <windows.h>

#include "sys/wide_text.h"

namespace morvane::sys {

std::wstring wideFromUtf8(std::string_view utf8) {
  // The API treats a zero length as an error, so empty text returns early.
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  // With the size passed explicitly, no terminating zero is needed in the input or counted in the
  // result.
  const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
  return wide;
}

std::string utf8FromWide(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
  return utf8;
}

}  // namespace morvane::sys
