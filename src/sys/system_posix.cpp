#include <fcntl.h>
#include <iconv.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <system_error>

#include "sys/system.h"

namespace morvane::sys {

long processId() { return static_cast<long>(::getpid()); }

std::string_view lineBreak() { return "\n"; }

std::tm localTime(std::time_t time) {
  std::tm result{};
  ::localtime_r(&time, &result);
  return result;
}

std::optional<std::string> environmentVariable(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::optional<std::string> gbkToUtf8(std::string_view bytes) {
  iconv_t converter = ::iconv_open("UTF-8", "GBK");
  // (iconv_t)-1 is iconv_open's documented failure value.
  if (converter == reinterpret_cast<iconv_t>(-1)) return std::nullopt;  // NOLINT(performance-no-int-to-ptr)
  std::string out(bytes.size() * 2 + 4, '\0');
  char* in = const_cast<char*>(bytes.data());
  std::size_t inLeft = bytes.size();
  char* outPtr = out.data();
  std::size_t outLeft = out.size();
  const std::size_t result = ::iconv(converter, &in, &inLeft, &outPtr, &outLeft);
  ::iconv_close(converter);
  if (result == static_cast<std::size_t>(-1) || inLeft != 0) return std::nullopt;
  out.resize(out.size() - outLeft);
  return out;
}

bool hasCertificateStore() { return false; }

std::string programPath(std::string_view argv0) { return std::string(argv0); }

void prepareConsole() {}

void endProcess(int code) {
  std::cout.flush();
  std::cerr.flush();
  std::fflush(nullptr);
  ::_exit(code);
}

}  // namespace morvane::sys
