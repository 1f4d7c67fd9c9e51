/*
 * Runs a function on a detached thread and reports its end through a State that both sides own, so
 * either may go first.
 */
#include "run/task_thread.h"

#include <chrono>
#include <exception>
#include <thread>

#include "sys/signals.h"

namespace morvane::run {
TaskThread::TaskThread(std::function<void()> function) : state_(std::make_shared<State>()) {
  std::thread([state = state_, function = std::move(function)] {
    std::string failure;
    try {
      function();
    } catch (const std::exception& e) {
      failure = e.what();
    } catch (...) {
      failure = "unknown failure";
    }
    // The reason and done change under one lock, so a waiter that sees done also sees the reason.
    std::lock_guard lock(state->mutex);
    state->failure = std::move(failure);
    state->done = true;
    state->finished.notify_all();
  }).detach();
}

void TaskThread::join() {
  std::unique_lock lock(state_->mutex);
  state_->finished.wait(lock, [&] { return state_->done; });
}

WaitOutcome TaskThread::joinUnlessInterrupted() {
  sys::WaitingPoint waiting;
  std::unique_lock lock(state_->mutex);
  while (!state_->done) {
    if (sys::interruptPending()) return WaitOutcome::Interrupted;
    // An interrupt does not notify this condition, so the wait is cut into slices and the flag is
    // polled between them.
    state_->finished.wait_for(lock, sys::kInterruptPoll);
  }
  return WaitOutcome::Finished;
}

std::string TaskThread::failure() const {
  std::lock_guard lock(state_->mutex);
  return state_->failure;
}

}  // namespace morvane::run
