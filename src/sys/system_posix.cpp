#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <system_error>

#include "sys/files.h"
#include "sys/system.h"
#include "sys/time_zone.h"

namespace morvane::sys {

long processId() { return static_cast<long>(::getpid()); }

std::string_view lineBreak() { return "\n"; }

std::tm localTime(std::time_t time) {
  std::tm result{};
  ::localtime_r(&time, &result);
  return result;
}

namespace {

ZoneChoice zoneOfTheEnvironment() {
  return chooseZone(environmentVariable("TZ"), zoneFolders(environmentVariable("TZDIR"), environmentVariable("PREFIX")),
                    isZoneFile);
}

}  // namespace

std::string settleTimeZone() {
  const ZoneChoice choice = zoneOfTheEnvironment();
  // With no choice, TZ stays as it was. setenv is not safe beside threads that read the
  // environment.
  if (choice.tz) ::setenv("TZ", choice.tz->c_str(), 1);
  ::tzset();
  return choice.missingZone;
}

// Looks afresh each time, so after settleTimeZone it judges the TZ set there.
bool timeZoneMissing() { return zoneOfTheEnvironment().utc; }

std::optional<std::string> environmentVariable(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

bool hasCertificateStore() { return false; }

std::string programPath(std::string_view argv0) { return std::string(argv0); }

void prepareConsole() {}

void endProcess(int code) {
  std::cout.flush();
  std::cerr.flush();
  // _exit does not flush C streams, so buffered output would be lost without this.
  std::fflush(nullptr);
  ::_exit(code);
}

}  // namespace morvane::sys
