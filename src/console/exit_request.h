// Exits as values. Where the program must end, it throws an ExitRequest; the
// request unwinds to main, which waits through the Clock and ends the process
// (tests catch it instead). Exits are taken on the main thread only. It
// derives from no standard exception, so the walk's guards never swallow it.
#pragma once

namespace morvane::console {

enum class ExitKind {
  Delayed,  // prints the ten-minute line and waits 600 s first
  Direct,   // waits `waitSeconds`, silently
};

struct ExitRequest {
  int code = 0;
  ExitKind kind = ExitKind::Delayed;
  double waitSeconds = 0;
};

inline constexpr double kDelayedExitSeconds = 600;

// The delayed exit.
[[noreturn]] inline void exitCodeFun(int code) { throw ExitRequest{code, ExitKind::Delayed, kDelayedExitSeconds}; }

// A direct exit after a silent wait.
[[noreturn]] inline void exitAfter(int code, double seconds) { throw ExitRequest{code, ExitKind::Direct, seconds}; }

}  // namespace morvane::console
