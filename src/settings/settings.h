// The run's settings record: the keys of section [main] of
// MorvaneConfig.ini (keys.h holds their table), overridden by environment
// variables of the same names, and every push channel's settings.
// Filled once on the main thread during start-up; read-only (const Settings&)
// for the rest of the process, so both workers may read it freely.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

namespace morvane::settings {

// A three-state flag: a key may be true, false or never given.
enum class Flag { Unset, False, True };

// Holds only when the flag is true; an unset flag fails this test.
inline bool isTrue(Flag flag) { return flag == Flag::True; }
// Holds only when the flag is false; an unset flag fails this test too.
inline bool isFalse(Flag flag) { return flag == Flag::False; }

inline Flag flagOf(bool value) { return value ? Flag::True : Flag::False; }

// The push channels' settings, by key.
using ChannelSettings = std::map<std::string, std::string, std::less<>>;

struct Settings {
  // JD_COOKIE: login cookies of all accounts, "pt_key=...;pt_pin=...;" segments
  // joined by "&". Absent until the file or the environment gives it.
  std::optional<std::string> JD_COOKIE;
  // openCardBean: bean threshold; a shop is joined when its gift reaches it.
  std::optional<long long> openCardBean;
  // sleepNum: pause between requests, in seconds.
  std::optional<double> sleepNum;
  Flag record = Flag::Unset;       // record: write record files and Readme.md
  Flag onlyRecord = Flag::Unset;   // onlyRecord: record qualifying shops, never join
  Flag memory = Flag::Unset;       // memory: keep positions and resume
  Flag printlog = Flag::Unset;     // printlog: true (or unset) hides detail lines
  Flag isRemoteSid = Flag::Unset;  // isRemoteSid: take the maker's shop list
  Flag Concurrent = Flag::Unset;   // Concurrent: all accounts work on a shop at once

  // Every push channel's settings by key: the push keys of [main] and the
  // panels' names for them (keys.h), and each later channel's, read from a
  // section of its own in MorvaneConfig.ini (channel_settings.h); the
  // environment's variables of the same names win. The options of the
  // channels of [main] (Bark's group, PushPlus's topic, …) are read by name
  // from [main] and the environment, as a later channel's keys are.
  ChannelSettings channels;
};

// Detail lines show only when printlog is false: true or unset hides them.
inline bool showsDetails(const Settings& settings) { return isFalse(settings.printlog); }

}  // namespace morvane::settings
