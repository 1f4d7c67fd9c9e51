// Console interrupts on Windows: Ctrl+C and Ctrl+Break arrive through the
// console control handler, on a thread of their own, with the meanings that
// SIGINT has elsewhere. Closing the console window, logging off or shutting
// down end the process at once with the interrupted code: Windows ends it a
// few seconds later whatever the handler does.
#include <windows.h>

#include <atomic>

#include "sys/signals.h"

namespace morvane::sys {
namespace {

std::atomic<int> g_openWaitingPoints{0};
std::atomic<bool> g_interruptPending{false};
std::atomic<int> g_interruptedExitCode{1};
// The thread that installed the handler (the main thread, which reads the
// console's answers).
HANDLE g_mainThread = nullptr;

BOOL WINAPI onConsoleEvent(DWORD event) {
  const bool interrupt = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
  if (interrupt && g_openWaitingPoints.load() > 0) {
    // A read of the console ends by itself when the console sees Ctrl+C;
    // a read of redirected input is cancelled, as SIGINT cuts it short elsewhere.
    g_interruptPending.store(true);
    if (g_mainThread != nullptr) ::CancelSynchronousIo(g_mainThread);
    return TRUE;
  }
  ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(g_interruptedExitCode.load()));
  return TRUE;
}

}  // namespace

void installInterruptHandler(int interruptedExitCode) {
  g_interruptedExitCode.store(interruptedExitCode);
  ::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentThread(), ::GetCurrentProcess(), &g_mainThread, 0, FALSE,
                    DUPLICATE_SAME_ACCESS);
  ::SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

bool interruptPending() { return g_interruptPending.load(); }

WaitingPoint::WaitingPoint() {
  if (g_openWaitingPoints.fetch_add(1) == 0) g_interruptPending.store(false);
}

WaitingPoint::~WaitingPoint() { g_openWaitingPoints.fetch_sub(1); }

}  // namespace morvane::sys
