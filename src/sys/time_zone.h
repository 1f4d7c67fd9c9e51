// Local time where the system may have no zone database (a container without
// tzdata, the Android terminal): what TZ must hold for the zone the user
// named, so that local time is that zone's or, failing that, says it is UTC.
// Pure but for isZoneFile: the caller gives TZ's value, the folders to
// search and a test for zone files (isZoneFile); settleTimeZone() in
// system.h applies the choice on POSIX systems.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::sys {

struct ZoneChoice {
  // The value TZ takes instead of the user's, where it must differ: a zone
  // file's absolute path (":/…"), or the POSIX rule of a built-in zone.
  std::optional<std::string> tz;
  // Local time is UTC for want of a zone: the times are marked " UTC".
  bool utc = false;
  // A named zone that was found nowhere (said in one line); empty otherwise.
  std::string missingZone;
};

// Whether the path holds a zone file: a regular file that starts with the
// zone format's mark "TZif". The C library reads anything else (an empty
// file, /etc/passwd) as UTC without a word.
bool isZoneFile(const std::string& path);

using IsFile = std::function<bool(const std::string&)>;

// The folders searched for zone files, in order: TZDIR, /usr/share/zoneinfo,
// $PREFIX/share/zoneinfo (the Android terminal's); unset ones are left out.
std::vector<std::string> zoneFolders(const std::optional<std::string>& tzdir, const std::optional<std::string>& prefix);

// `tz` is TZ's value (nullopt: unset, where /etc/localtime decides). A name
// is looked for in `folders`, then among the built-in zones; a POSIX rule
// ("CST-8") needs no file and is left as it is.
ZoneChoice chooseZone(const std::optional<std::string>& tz, const std::vector<std::string>& folders,
                      const IsFile& isFile);

// The POSIX rule of a zone that keeps one offset all year (Asia/Shanghai:
// "CST-8"), and of Etc/GMT±N; nullopt for any other name.
std::optional<std::string> fixedZoneRule(std::string_view name);

}  // namespace morvane::sys
