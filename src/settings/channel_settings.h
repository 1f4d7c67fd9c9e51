// The settings of the channels beyond the first four. Each channel has a
// section of its own in MorvaneConfig.ini ([serverchan], [ntfy], [smtp], …),
// whose keys are the scheduler panels' variable names; the environment's
// variables of the same names win over the file, as for the keys of [main].
// A file of [main] alone reads exactly as before. Main thread, start-up.
#pragma once

#include <string>
#include <vector>

#include "console/console.h"
#include "settings/ini_reader.h"
#include "settings/settings.h"
#include "sys/environment.h"

namespace morvane::settings {

// Takes the channels' sections of `document`; a section or a key in them
// that no channel knows is named in a line added to `notes` and left out.
void readChannelSections(const IniDocument& document, ChannelSettings& channels, std::vector<std::string>& notes);

// Each variable that is set and not empty replaces the file's value and is
// announced ("已获取并使用Env环境 NAME", never its value).
void applyChannelEnvironment(ChannelSettings& channels, const sys::EnvironmentLookup& lookup,
                             console::Console& console);

}  // namespace morvane::settings
