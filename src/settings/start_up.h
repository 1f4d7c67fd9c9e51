// Start-up: the working folder, the settings from MorvaneConfig.ini and then
// the environment, the cookie check, the log folder and notify_mode. Runs
// once on the main thread before the run driver; may end the run with an
// ExitRequest (code 1; code 5, at once, when another run holds the folder's
// lock).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/clock.h"
#include "console/console.h"
#include "settings/environment.h"
#include "settings/run_values.h"
#include "settings/settings.h"
#include "sys/file_lock.h"

namespace morvane::settings {

struct StartUp {
  Settings settings;
  RunValues values;
  // Held until the run ends: one run at a time works in a folder.
  std::optional<sys::FileLock> folderLock;
};

// The lock file of the working folder, under log/.
inline constexpr char kLockFile[] = "log/morvane.lock";

// `startPath` is the path by which the program was started; when it names a
// folder, that folder becomes the working folder.
StartUp startUp(std::string_view startPath, const EnvironmentLookup& environment, console::Console& console,
                const console::Clock& clock);

// The working folder entered as above, then the settings from
// MorvaneConfig.ini and the environment, read as a run reads them; nothing
// is required, checked or locked (the test push needs only the channels').
struct SettingsRead {
  Settings settings;
  // MorvaneConfig.ini is there, but its reading stopped at a missing or bad
  // key: the keys after it are not in `settings`.
  bool fileIncomplete = false;
};
SettingsRead readSettings(std::string_view startPath, const EnvironmentLookup& environment, console::Console& console);

// Why start-up would refuse a run with these settings (no cookie text; the
// threshold or the pace missing or wrong; a number variable that is none),
// or nothing.
std::optional<std::string> startUpRefusal(const Settings& settings, const std::optional<std::string>& environmentError);

// What --check shows of a reading, done as a run does it (its lines go to
// `console`): the settings in effect, the file's alone, where the file's
// reading stopped and why, what no channel or key reads, what became of
// each variable, and start-up's refusal. Nothing is required or locked.
struct SettingsReport {
  std::string pwd;
  Settings settings;
  Settings fromFile;
  bool fileFound = false;
  std::optional<std::string> fileFailure;
  std::vector<std::string> notes;
  std::vector<VariableOutcome> variables;
  std::optional<std::string> refusal;
};
SettingsReport reportSettings(std::string_view startPath, const EnvironmentLookup& environment,
                              console::Console& console);

}  // namespace morvane::settings
