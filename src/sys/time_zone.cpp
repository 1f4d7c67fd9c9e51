/*
 * Turns the value of TZ into a ZoneChoice by trying sources in a fixed order: zone files in the
 * given folders, then a POSIX rule taken as written, then the built-in table and the Etc/GMT±N
 * names, and at last UTC with the name reported as missing. chooseZone only decides; it reads no
 * environment and changes none. Its disk checks go through the isFile test it is given, for which
 * isZoneFile has the right shape, and zoneFolders builds a folder list in the order it searches.
 */
#include "sys/time_zone.h"

#include <array>
#include <fstream>
#include <utility>

#include "sys/files.h"

namespace morvane::sys {
namespace {

// Zones that keep one offset all year, with their POSIX rules (the sign is
// west of Greenwich: "CST-8" is eight hours ahead of UTC).
constexpr std::array<std::pair<std::string_view, std::string_view>, 47> kFixedZones{{
    {"Africa/Johannesburg", "SAST-2"},
    {"Africa/Lagos", "WAT-1"},
    {"Africa/Nairobi", "EAT-3"},
    {"America/Phoenix", "MST7"},
    {"Asia/Bangkok", "<+07>-7"},
    {"Asia/Calcutta", "IST-5:30"},
    {"Asia/Chongqing", "CST-8"},
    {"Asia/Chungking", "CST-8"},
    {"Asia/Dhaka", "<+06>-6"},
    {"Asia/Dubai", "<+04>-4"},
    {"Asia/Harbin", "CST-8"},
    {"Asia/Ho_Chi_Minh", "<+07>-7"},
    {"Asia/Hong_Kong", "HKT-8"},
    {"Asia/Jakarta", "WIB-7"},
    {"Asia/Karachi", "PKT-5"},
    {"Asia/Kathmandu", "<+0545>-5:45"},
    {"Asia/Kolkata", "IST-5:30"},
    {"Asia/Kuala_Lumpur", "<+08>-8"},
    {"Asia/Macao", "CST-8"},
    {"Asia/Macau", "CST-8"},
    {"Asia/Manila", "PST-8"},
    {"Asia/Riyadh", "<+03>-3"},
    {"Asia/Saigon", "<+07>-7"},
    {"Asia/Seoul", "KST-9"},
    {"Asia/Shanghai", "CST-8"},
    {"Asia/Singapore", "<+08>-8"},
    {"Asia/Taipei", "CST-8"},
    {"Asia/Tokyo", "JST-9"},
    {"Asia/Urumqi", "<+06>-6"},
    {"Australia/Brisbane", "AEST-10"},
    {"Australia/Perth", "AWST-8"},
    {"Etc/GMT", "GMT0"},
    {"Etc/UTC", "UTC0"},
    {"Etc/Universal", "UTC0"},
    {"Europe/Moscow", "MSK-3"},
    {"GMT", "GMT0"},
    {"Hongkong", "HKT-8"},
    {"Japan", "JST-9"},
    {"PRC", "CST-8"},
    {"Pacific/Honolulu", "HST10"},
    {"ROC", "CST-8"},
    {"ROK", "KST-9"},
    {"Singapore", "<+08>-8"},
    {"UCT", "UTC0"},
    {"UTC", "UTC0"},
    {"Universal", "UTC0"},
    {"Zulu", "UTC0"},
}};

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Whether `tz` opens as a POSIX rule does: a name of three or more letters
// (or one in angle brackets), then an offset ("CST-8", "<+08>-8", "EST5EDT").
bool looksLikeRule(std::string_view tz) {
  std::size_t at = 0;
  if (!tz.empty() && tz[0] == '<') {
    at = tz.find('>');
    // The closing bracket at index 4 or later leaves at least three characters inside: in
    // "<+08>-8" it is at 4, the sign at 5 and the digit at 6.
    if (at == std::string_view::npos || at < 4) return false;
    ++at;
  } else {
    while (at < tz.size() && isLetter(tz[at])) ++at;
    if (at < 3) return false;
  }
  if (at < tz.size() && (tz[at] == '+' || tz[at] == '-')) ++at;
  // The digit tells a rule from a plain name: "UTC" ends after its letters and "Etc/GMT-8" stops
  // at the slash, so both are left to fixedZoneRule.
  return at < tz.size() && isDigit(tz[at]);
}

// Etc/GMT-8 is eight hours ahead of UTC (the sign is POSIX's), up to 14.
std::optional<std::string> etcGmtRule(std::string_view name) {
  constexpr std::string_view kPrefix = "Etc/GMT";
  if (name.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
  const std::string_view rest = name.substr(kPrefix.size());
  // A sign and one or two digits; plain "Etc/GMT" fails here and is found in the table instead.
  if (rest.size() < 2 || rest.size() > 3 || (rest[0] != '+' && rest[0] != '-')) return std::nullopt;
  int hours = 0;
  for (const char c : rest.substr(1)) {
    if (!isDigit(c)) return std::nullopt;
    hours = hours * 10 + (c - '0');
  }
  // A leading zero is refused, so "Etc/GMT-08" is no zone while "Etc/GMT-8" is.
  if (hours > 14 || (rest.size() == 3 && rest[1] == '0')) return std::nullopt;
  const std::string digits = (hours < 10 ? "0" : "") + std::to_string(hours);
  // The bracketed name shows the offset as people read it, opposite to the POSIX sign after it:
  // "Etc/GMT-8" gives "<+08>-8". The padding to two digits keeps that name at three characters.
  const char east = rest[0] == '-' ? '+' : '-';
  return "<" + std::string(1, east) + digits + ">" + std::string(1, rest[0]) + std::to_string(hours);
}

}  // namespace

bool isZoneFile(const std::string& path) {
  if (!isRegularFile(path)) return false;  // a FIFO would block the read
  std::ifstream file(pathFromUtf8(path), std::ios::binary);
  char mark[4] = {};
  // A file shorter than four bytes fails the read and so is no zone file. The mark has no
  // terminating zero, hence the explicit size.
  return file.read(mark, sizeof mark) && std::string_view(mark, sizeof mark) == "TZif";
}

std::vector<std::string> zoneFolders(const std::optional<std::string>& tzdir,
                                     const std::optional<std::string>& prefix) {
  std::vector<std::string> folders;
  // An empty variable counts as unset; otherwise its folder would come out as "" or
  // "/share/zoneinfo".
  if (tzdir && !tzdir->empty()) folders.push_back(*tzdir);
  folders.emplace_back("/usr/share/zoneinfo");
  if (prefix && !prefix->empty()) folders.push_back(*prefix + "/share/zoneinfo");
  return folders;
}

std::optional<std::string> fixedZoneRule(std::string_view name) {
  for (const auto& [zone, rule] : kFixedZones) {
    if (zone == name) return std::string(rule);
  }
  return etcGmtRule(name);
}

ZoneChoice chooseZone(const std::optional<std::string>& tz, const std::vector<std::string>& folders,
                      const IsFile& isFile) {
  ZoneChoice choice;
  if (!tz) {
    choice.utc = !isFile("/etc/localtime");
    return choice;
  }
  // A leading ':' says a file is meant, never a rule.
  const bool fileMeant = !tz->empty() && (*tz)[0] == ':';
  const std::string name = fileMeant ? tz->substr(1) : *tz;
  if (name.empty()) {
    // The C library's reading of an empty TZ: UTC (of a lone ':', /etc/localtime).
    choice.utc = fileMeant ? !isFile("/etc/localtime") : true;
    return choice;
  }
  // An absolute path is tried as it stands, with no search of the folders or the table. When the
  // file is there, the default choice leaves TZ alone.
  if (name[0] == '/') {
    if (!isFile(name)) choice = ZoneChoice{std::nullopt, true, name};
    return choice;
  }
  for (const std::string& folder : folders) {
    std::string path = folder;
    path.append("/").append(name);
    if (isFile(path)) {
      // The full path is given because the folder may be one the C library does not search itself.
      choice.tz = ":" + path;
      return choice;
    }
  }
  // Comes after the folder search, so a zone file named like a rule ("EST5EDT") wins over reading
  // the name as one.
  if (!fileMeant && looksLikeRule(name)) return choice;
  // A name given with a colon gets here too: ":Asia/Tokyo" without a file still becomes "JST-9".
  if (std::optional<std::string> rule = fixedZoneRule(name)) {
    choice.tz = std::move(rule);
    return choice;
  }
  return ZoneChoice{std::nullopt, true, name};
}

}  // namespace morvane::sys
