// Starts the real program for end-to-end tests: a given path (a link to the
// binary, as a user would start it), a working folder, a clean environment,
// closed standard input, arguments when given; its console output is collected as it comes.
#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace morvane::testkit {

class Process {
 public:
  Process(const std::string& path, const std::string& workingFolder, const std::map<std::string, std::string>& env,
          const std::vector<std::string>& arguments = {});
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // True once the output holds `text`; false when the time runs out or the
  // program ended without it.
  bool waitForOutput(std::string_view text, std::chrono::milliseconds timeout);
  // Sends a console interrupt (SIGINT).
  void interrupt();
  // Kills the program at once (SIGKILL), as a crash or a lost machine would.
  void kill();
  // The exit code, or -1 when the program had to be killed after `timeout`;
  // once it has ended, output() holds all it wrote.
  int waitForExit(std::chrono::milliseconds timeout);
  std::string output();
  int pid() const { return pid_; }

 private:
  int pid_ = -1;
  int outputFd_ = -1;
  std::thread reader_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::string output_;   // guarded by mutex_
  bool closed_ = false;  // guarded by mutex_
  bool exited_ = false;
  int exitCode_ = -1;
};

}  // namespace morvane::testkit
