// Operating-system facilities that differ between systems: process id,
// local time, environment variables, GBK text, the
// console's encoding and ending the process. One implementation per system
// (system_posix.cpp, system_win32.cpp), picked by the build.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace morvane::sys {

long processId();

// The system's line break in text files ("\n", or "\r\n" on Windows).
std::string_view lineBreak();

// Broken-down local time; safe from any thread.
std::tm localTime(std::time_t time);

// The value of an environment variable as UTF-8, or nullopt when absent.
std::optional<std::string> environmentVariable(const std::string& name);

// GBK bytes as UTF-8, or nullopt when the bytes are not valid GBK.
std::optional<std::string> gbkToUtf8(std::string_view bytes);

// Makes the console speak UTF-8 where it does not by default.
void prepareConsole();

// Flushes the standard streams and ends the process at once with `code`,
// without running destructors: workers that still run are not torn down
// under their feet. POSIX parents see only the low 8 bits of the code.
[[noreturn]] void endProcess(int code);

}  // namespace morvane::sys
