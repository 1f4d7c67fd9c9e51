#include "console/delayed_exit.h"

namespace morvane::console {

int finishExit(const ExitRequest& request, Console& console, Clock& clock) {
  if (request.kind == ExitKind::Direct) {
    clock.sleep(request.waitSeconds);
    return request.code;
  }
  console.print(kDelayedExitLine);
  if (clock.sleepInterruptibly(request.waitSeconds) == SleepOutcome::Interrupted) {
    clock.sleepInterruptibly(kAfterInterruptSeconds);
  }
  return request.code;
}

}  // namespace morvane::console
