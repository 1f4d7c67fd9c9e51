// The keys of section [main] of MorvaneConfig.ini and their environment
// variables: one row per key with everything the program knows of it (its
// kind, where its value lives, the environment's rule and line, its text
// for the docs), and the design's two orders as lists of names. The file's
// reader, the environment's and the docs all walk these. The nine run
// settings live in members of Settings; every push key of [main] lives in
// Settings::channels by name, where each channel reads its values. Pure
// data; safe from any thread.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <variant>

#include "settings/settings.h"

namespace morvane::settings {

enum class KeyKind { Text, WholeNumber, Decimal, Flag };

// A kind as the pages name it: in the docs (English) and in the usage text
// (Chinese).
struct KindNames {
  std::string_view english;
  std::string_view chinese;
};
KindNames namesOf(KeyKind kind);

// A push key's value: Settings::channels[name].
struct InChannels {};

// Where a key's value lives.
using SettingField = std::variant<std::optional<std::string> Settings::*,  // JD_COOKIE
                                  InChannels,                              // the push keys
                                  std::optional<long long> Settings::*,    // whole numbers
                                  std::optional<double> Settings::*,       // decimals
                                  Flag Settings::*>;                       // flags

struct Key {
  std::string_view name;
  KeyKind kind;
  SettingField field;
  // The environment's rule: a value is taken when it has more characters
  // than this; otherwise `fallback` (read like a value), if any, is taken
  // where the setting is unset, false or zero.
  std::size_t takenWhenLongerThan;
  std::optional<std::string_view> fallback;
  // Printed when the environment's value is taken; the value follows after
  // a blank where `lineShowsValue` (never for a cookie or a token).
  std::string_view line;
  bool lineShowsValue;
  std::string_view meaning;  // for the docs
  std::string_view sample;   // its value in MorvaneConfig.example.ini
  std::string_view usage;    // its meaning in the usage text (Readme.md), for the keys of the file
  // A scheduler panel's name for the key named here (TG_PROXY_HOST for
  // TG_PROXY_IP): its value goes there, and the key's own name wins where
  // both are given.
  std::string_view aliasOf = {};
};

// Every row: the seventeen keys of the design, then the panels' names.
std::span<const Key> keys();
// The row of that name (exactly as written here), or nullptr.
const Key* keyNamed(std::string_view name);
// The key whose value a row fills: itself, or the key it is a panel's name for.
std::string_view storedAs(const Key& key);

// The order in which the file's keys are taken; a failure stops the
// reading there. The panels' names are read after, whatever became of it.
inline constexpr auto kFileOrder =
    std::to_array<std::string_view>({"JD_COOKIE", "openCardBean", "sleepNum", "record", "onlyRecord", "memory",
                                     "printlog", "isRemoteSid", "TG_BOT_TOKEN", "TG_USER_ID", "PUSH_PLUS_TOKEN",
                                     "TG_PROXY_IP", "TG_PROXY_PORT", "TG_API_HOST", "QYWX_AM", "Concurrent", "BARK"});

// The order in which the environment's variables are examined, the panels'
// names among them.
inline constexpr auto kEnvironmentOrder = std::to_array<std::string_view>(
    {"JD_COOKIE",     "openCardBean", "Concurrent",      "sleepNum",   "printlog",    "record",        "onlyRecord",
     "memory",        "isRemoteSid",  "TG_BOT_TOKEN",    "TG_USER_ID", "TG_PROXY_IP", "TG_PROXY_HOST", "TG_PROXY_PORT",
     "TG_PROXY_AUTH", "TG_API_HOST",  "PUSH_PLUS_TOKEN", "QYWX_AM",    "QYWX_ORIGIN", "BARK",          "BARK_PUSH"});

}  // namespace morvane::settings
