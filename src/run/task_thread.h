// TaskThread: a background thread that runs one function. It does not keep
// the process alive: the process may end while it still runs (main ends it
// without destructors), so whatever the function uses must outlive the
// TaskThread object — pass shared ownership into the function. A failure that
// escapes the function is kept as the reason; the thread never terminates the
// process.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace morvane::run {

enum class WaitOutcome { Finished, Interrupted };

class TaskThread {
 public:
  explicit TaskThread(std::function<void()> function);

  // Waits until the function has returned.
  void join();
  // A waiting point: waits until the function has returned or an interrupt
  // arrives from the console.
  WaitOutcome joinUnlessInterrupted();

  // Why the function failed, or empty.
  std::string failure() const;

 private:
  struct State {
    mutable std::mutex mutex;
    std::condition_variable finished;
    bool done = false;    // guarded by mutex
    std::string failure;  // guarded by mutex
  };
  std::shared_ptr<State> state_;
};

}  // namespace morvane::run
