#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "sys/system.h"
#include "sys/wide_text.h"

namespace morvane::sys {

long processId() { return static_cast<long>(::GetCurrentProcessId()); }

std::string_view lineBreak() { return "\r\n"; }

std::tm localTime(std::time_t time) {
  std::tm result{};
  ::localtime_s(&result, &time);
  return result;
}

std::optional<std::string> environmentVariable(const std::string& name) {
  const wchar_t* value = ::_wgetenv(wideFromUtf8(name).c_str());
  if (value == nullptr) return std::nullopt;
  return utf8FromWide(value);
}

std::string settleTimeZone() { return {}; }

bool timeZoneMissing() { return false; }

bool hasCertificateStore() { return true; }

std::string programPath(std::string_view) {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return {};
    if (length < path.size()) {
      path.resize(length);
      return utf8FromWide(path);
    }
    path.resize(path.size() * 2);
  }
}

void prepareConsole() {
  // The program's text is UTF-8 throughout; the console shows and reads it as such.
  ::SetConsoleOutputCP(CP_UTF8);
  ::SetConsoleCP(CP_UTF8);
  // One write per printed text (the program flushes after each): fully
  // buffered and without line-end translation, whose small chunks could cut
  // a UTF-8 sequence in two between writes to the console.
  ::_setmode(::_fileno(stdout), _O_BINARY);
  std::setvbuf(stdout, nullptr, _IOFBF, std::size_t{1} << 16);
}

void endProcess(int code) {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(code));
  std::_Exit(code);  // not reached
}

}  // namespace morvane::sys
