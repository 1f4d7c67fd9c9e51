// Console interrupts (SIGINT, Ctrl+C). The handler is installed once. While a
// waiting point is open, an interrupt only raises a flag that the waiting
// code reads and acts on (the delayed exit, the wait for the workers, the
// all-done prompt, the notice's waits); anywhere else it ends the process at
// once with the code given at installation. The flag is the program's one
// mutable global.
#pragma once

#include <chrono>

namespace morvane::sys {

// How often code waiting at a waiting point looks at the interrupt flag.
inline constexpr auto kInterruptPoll = std::chrono::milliseconds(50);

void installInterruptHandler(int interruptedExitCode);

// True when an interrupt arrived since the outermost waiting point opened.
bool interruptPending();

// Opens a waiting point for its lifetime. Safe from any thread.
class WaitingPoint {
 public:
  WaitingPoint();
  ~WaitingPoint();
  WaitingPoint(const WaitingPoint&) = delete;
  WaitingPoint& operator=(const WaitingPoint&) = delete;
};

}  // namespace morvane::sys
