// Operating-system facilities that differ between systems: process id,
// local time, environment variables, the program's own path, the
// console's encoding and ending the process. One implementation per system
// (system_posix.cpp, system_windows.cpp), picked by the build.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace morvane::sys {

long processId();

// The system's line break in text files ("\n", or "\r\n" on Windows).
std::string_view lineBreak();

// Broken-down local time; safe from any thread. Local time follows TZ, then
// /etc/localtime; without either it is UTC.
std::tm localTime(std::time_t time);
// Settles local time once, at start-up before any other thread runs: a zone
// named in TZ is looked for in TZDIR, /usr/share/zoneinfo and
// $PREFIX/share/zoneinfo, else taken from the built-in fixed zones (see
// time_zone.h), and TZ is set to what was found. Returns the named zone that
// was found nowhere (local time is then UTC), or an empty text. Windows keeps
// its own zone.
std::string settleTimeZone();
// True where local time is UTC for want of a time zone (no TZ and no
// /etc/localtime, or a zone found nowhere); false on Windows, which always
// has one.
bool timeZoneMissing();

// The value of an environment variable as UTF-8, or nullopt when absent.
std::optional<std::string> environmentVariable(const std::string& name);

// True where the system keeps trusted certificates in a store of its own
// rather than in files (Windows), which TLS then reads.
bool hasCertificateStore();

// The path the program's folder is taken from: `argv0` as it was started
// on POSIX systems (so a link in another folder works there), the module's
// own file on Windows (argv[0] there may lack the folder or be in the ANSI
// code page).
std::string programPath(std::string_view argv0);

// Makes the console speak UTF-8 where it does not by default.
void prepareConsole();

// Flushes the standard streams and ends the process at once with `code`,
// without running destructors: workers that still run are not torn down
// under their feet. POSIX parents see only the low 8 bits of the code; Windows keeps it whole.
[[noreturn]] void endProcess(int code);

}  // namespace morvane::sys
