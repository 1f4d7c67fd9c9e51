// UTF-8 to and from the wide (UTF-16) text of the Windows API. Windows only.
#pragma once

#include <string>
#include <string_view>

namespace morvane::sys {

std::wstring wideFromUtf8(std::string_view utf8);
std::string utf8FromWide(std::wstring_view wide);

}  // namespace morvane::sys
