// Carrying out an exit in main: the ten-minute line and wait of the delayed
// exit, or the silent wait of a direct one. Main thread only.
#pragma once

#include "console/clock.h"
#include "console/console.h"
#include "console/exit_request.h"

namespace morvane::console {

inline constexpr char kDelayedExitLine[] = "进程睡眠10分钟后自动退出（作用：临时解决exe运行完成后会闪退，可以 kill掉）";
inline constexpr double kAfterInterruptSeconds = 3;

// Prints and waits as the request says and returns the code to end with. An
// interrupt during the delayed exit's wait cuts it short: 3 more seconds, then
// the same code.
int finishExit(const ExitRequest& request, Console& console, Clock& clock);

}  // namespace morvane::console
