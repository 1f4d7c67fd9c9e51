/*
 * Turns SIGINT into a flag while a waiting point is open and into an immediate exit otherwise. The
 * handler touches only lock-free atomics and _exit, which are allowed in a signal handler.
 */
#include <signal.h>
#include <unistd.h>

#include <atomic>

#include "sys/signals.h"

namespace morvane::sys {
namespace {

std::atomic<int> g_openWaitingPoints{0};
std::atomic<bool> g_interruptPending{false};
std::atomic<int> g_interruptedExitCode{1};

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the interrupt handler needs lock-free atomics");

extern "C" void onInterrupt(int) {
  if (g_openWaitingPoints.load() > 0) {
    g_interruptPending.store(true);
    return;
  }
  ::_exit(g_interruptedExitCode.load());
}

}  // namespace

void installInterruptHandler(int interruptedExitCode) {
  // Stored before the handler is installed, so that even the first interrupt exits with this code.
  g_interruptedExitCode.store(interruptedExitCode);
  struct sigaction action {};
  action.sa_handler = onInterrupt;
  sigemptyset(&action.sa_mask);
  action.sa_flags = 0;  // no SA_RESTART: a blocking console read returns early
  ::sigaction(SIGINT, &action, nullptr);
}

bool interruptPending() { return g_interruptPending.load(); }

WaitingPoint::WaitingPoint() {
  // Only the outermost point clears the flag; a nested one keeps a pending interrupt.
  if (g_openWaitingPoints.fetch_add(1) == 0) g_interruptPending.store(false);
}

WaitingPoint::~WaitingPoint() { g_openWaitingPoints.fetch_sub(1); }

}  // namespace morvane::sys
