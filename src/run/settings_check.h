// `morvane --check`: the settings read exactly as a run reads them, and what
// a run would make of them, without sending anything and without showing a
// secret: every key in effect and where it came from, where the file's
// reading stopped, each variable that did not count, the channels set up
// and those half set up, the shop list, the cookie segments, the folder,
// and whether a run could start. Main thread.
#pragma once

#include "console/console.h"
#include "console/exit_request.h"
#include "settings/start_up.h"

namespace morvane::run {

// Prints the report; the cause a run would end with at start-up
// (StartUpRefused, NoShopFile, NoCookieSegment), else Answered.
console::ExitCause checkSettings(const settings::SettingsReport& report, console::Console& console);

}  // namespace morvane::run
