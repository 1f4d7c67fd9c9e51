// The run's settings record: the seventeen keys of section [main] of
// MorvaneConfig.ini, overridden by environment variables of the same names,
// and the settings that scheduler panels keep under names of their own
// (environment only).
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

// The later channels' settings, by key (channel_settings.h).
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
  std::string TG_BOT_TOKEN;        // Telegram bot token (secret)
  std::string TG_USER_ID;          // Telegram chat id
  std::string PUSH_PLUS_TOKEN;     // PushPlus token (secret)
  std::string TG_PROXY_IP;         // HTTP proxy host for Telegram
  std::string TG_PROXY_PORT;       // HTTP proxy port for Telegram
  std::string TG_API_HOST;         // replacement Telegram Bot API base address
  std::string QYWX_AM;             // WeCom "corpid,secret,users,agentid[,media]" (secret)
  Flag Concurrent = Flag::Unset;   // Concurrent: all accounts work on a shop at once
  std::string BARK;                // Bark device key (secret)

  // Panels' names (the environment, or [main] of MorvaneConfig.ini).
  std::string TG_PROXY_AUTH;  // "user:password" for the Telegram proxy (secret)
  std::string QYWX_ORIGIN;    // the WeCom API's base address
  std::string BARK_URL;       // the Bark server, from a whole BARK_PUSH address

  // The channels beyond the first four, by key, each read from a section
  // of its own in MorvaneConfig.ini and from the environment under the
  // scheduler panels' names (channel_settings.h).
  ChannelSettings channels;
};

// Detail lines show only when printlog is false: true or unset hides them.
inline bool showsDetails(const Settings& settings) { return isFalse(settings.printlog); }

}  // namespace morvane::settings
