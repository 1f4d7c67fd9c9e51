// Exits as values. Where the program must end, it throws an ExitRequest; the
// request unwinds to main, which waits through the Clock and ends the process
// (tests catch it instead). Exits are taken on the main thread only. It
// derives from no standard exception, so the walk's guards never swallow it.
#pragma once

namespace morvane::console {

// Every code the program ends with, in one table (the README's). Two causes
// share code 1 and two share code 3.
enum class ExitCode : int {
  Finished = 0,          // the normal end; also "0" at the all-done prompt
  StartUpRefused = 1,    // no cookie text; threshold or pace missing or wrong
  InternalError = 1,     // a fault of the program itself
  NoShopFile = 2,        // the local shop list missing, unreadable or empty
  NoValidAccount = 3,    // no account passed the check
  NoAnswerAtPrompt = 3,  // the all-done prompt got no usable answer
  NoCookieSegment = 4,   // the cookie text holds no usable segment
  AnotherRun = 5,        // another run works in this folder
  Interrupted = 130,     // Ctrl+C outside a waiting point
  MakerStopped = 666,    // the maker's notice stops the run, or cannot be read
  NoRemoteShopList = 999,
};

constexpr int codeOf(ExitCode code) { return static_cast<int>(code); }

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
[[noreturn]] inline void exitCodeFun(ExitCode code) {
  throw ExitRequest{codeOf(code), ExitKind::Delayed, kDelayedExitSeconds};
}

// A direct exit after a silent wait.
[[noreturn]] inline void exitAfter(ExitCode code, double seconds) {
  throw ExitRequest{codeOf(code), ExitKind::Direct, seconds};
}

}  // namespace morvane::console
