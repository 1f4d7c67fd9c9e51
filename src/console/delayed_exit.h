// Carrying out an exit in main: the ten-minute line and wait of the delayed
// exit, or the silent wait of a direct one. Main thread only.
#pragma once

#include <optional>
#include <string>

#include "console/clock.h"
#include "console/console.h"
#include "console/exit_request.h"

namespace morvane::console {

inline constexpr char kDelayedExitLine[] = "进程睡眠10分钟后自动退出（作用：临时解决exe运行完成后会闪退，可以 kill掉）";
inline constexpr double kAfterInterruptSeconds = 3;

// The delayed exit's wait that MORVANE_EXIT_WAIT sets (seconds, 0 or more;
// a scheduled run has nobody to read its last lines), or the table's when
// it is unset. A value that is no such number is named, and the table's
// wait kept.
struct ExitWait {
  std::optional<double> seconds;  // none: the table's
  std::string note;               // a line to print first; empty: none
};
ExitWait exitWaitFrom(const std::optional<std::string>& setting);

// Prints and waits as the request says and returns the code to end with. An
// interrupt during the delayed exit's wait cuts it short: 3 more seconds, then
// the same code. A delayed exit waits `wait` instead of its row's where set,
// and its line says that time.
int finishExit(const ExitRequest& request, Console& console, Clock& clock, const ExitWait& wait = {});

}  // namespace morvane::console
