// The settings of the push channels, as the channel table names them. Each
// channel beyond the first four has a section of its own in
// MorvaneConfig.ini ([serverchan], [ntfy], [smtp], …), whose keys are the
// scheduler panels' variable names; the environment's
// variables of the same names win over the file, as for the keys of [main].
// A file of [main] alone reads exactly as before. Main thread, start-up.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "push/dispatch.h"
#include "settings/ini_reader.h"
#include "settings/settings.h"
#include "sys/environment.h"

namespace morvane::settings {

// Takes the channels' sections of `document`, and a channel's key written in
// [main] where its own section does not hold it; a section or a key in them
// that no channel knows is named in a line added to `notes` and left out.
void readChannelSections(const IniDocument& document, Settings& settings, std::vector<std::string>& notes);

// Whether a key (in lower case) is one of a channel's beyond the first four.
bool isChannelKey(std::string_view lowerKey);

// Each variable that is set and not empty replaces the file's value and is
// announced ("已获取并使用Env环境 NAME", never its value).
void applyChannelEnvironment(Settings& settings, const sys::EnvironmentLookup& lookup, console::Console& console);

// Every channel's settings by key, the first four's from [main] included;
// the lookup holds on to `settings`.
push::SettingLookup channelSettings(const Settings& settings);

// notify_mode: the channels whose settings are present, in dispatch order.
std::vector<std::string> notifyMode(const Settings& settings);

}  // namespace morvane::settings
