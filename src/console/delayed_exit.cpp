#include "console/delayed_exit.h"

#include "sys/signals.h"

namespace morvane::console {

int finishExit(const ExitRequest& request, Console& console, Clock& clock) {
  if (request.kind == ExitKind::AfterOwnWait) return request.code;
  if (request.kind == ExitKind::Direct) {
    clock.sleep(request.waitSeconds);
    return request.code;
  }
  // Open before the line appears: whoever reads it and interrupts must
  // already meet the waiting point.
  const sys::WaitingPoint waiting;
  console.print(kDelayedExitLine);
  if (clock.sleepInterruptibly(request.waitSeconds) == SleepOutcome::Interrupted) {
    // Still inside the waiting point: a further interrupt changes nothing.
    clock.sleep(kAfterInterruptSeconds);
  }
  return request.code;
}

}  // namespace morvane::console
