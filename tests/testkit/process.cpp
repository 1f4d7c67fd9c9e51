/*
 * Runs a program as a child and gathers its standard output and error through one pipe. A reader
 * thread appends each piece to the shared text and wakes waiters through the condition variable;
 * end of file sets closed_. waitForExit() reaps the child, then waits for that flag, so the text
 * is complete before it is checked. The exit state has no lock: the waiting calls belong on one
 * thread.
 */
#include "testkit/process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

namespace morvane::testkit {

Process::Process(const std::string& path, const std::string& workingFolder,
                 const std::map<std::string, std::string>& env, const std::vector<std::string>& arguments) {
  int pipeFds[2];
  // Close-on-exec drops the pipe's original descriptors in the new program; the dup2 copies on its
  // output and error stay open.
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  std::vector<std::string> envStrings;
  for (const auto& [key, value] : env) envStrings.push_back(key + "=" + value);
  std::vector<char*> envp;
  // Pointers are taken only once the strings are all in place, since a growing vector could move
  // them.
  for (auto& entry : envStrings) envp.push_back(entry.data());
  envp.push_back(nullptr);
  std::vector<std::string> argStrings = {path};
  argStrings.insert(argStrings.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& arg : argStrings) argv.push_back(arg.data());
  argv.push_back(nullptr);

  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    const int devNull = ::open("/dev/null", O_RDONLY);
    ::dup2(devNull, STDIN_FILENO);
    ::dup2(pipeFds[1], STDOUT_FILENO);
    ::dup2(pipeFds[1], STDERR_FILENO);
    // A folder that cannot be entered gives 126, a failed execve 127. _exit leaves the parent's
    // copied buffers and exit handlers alone.
    if (::chdir(workingFolder.c_str()) != 0) ::_exit(126);
    ::execve(path.c_str(), argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  // The parent's write end is closed by now; otherwise the reader would wait forever for end of
  // file.
  outputFd_ = pipeFds[0];
  reader_ = std::thread([this] {
    char buffer[4096];
    while (true) {
      const ssize_t n = ::read(outputFd_, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      std::lock_guard lock(mutex_);
      if (n <= 0) {
        closed_ = true;
        changed_.notify_all();
        return;
      }
      output_.append(buffer, static_cast<std::size_t>(n));
      changed_.notify_all();
    }
  });
}

Process::~Process() {
  // A zero timeout kills a program still running, which lets the reader reach end of file and be
  // joined.
  if (!exited_) waitForExit(std::chrono::milliseconds(0));
  if (reader_.joinable()) reader_.join();
  if (outputFd_ >= 0) ::close(outputFd_);
}

bool Process::waitForOutput(std::string_view text, std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return output_.find(text) != std::string::npos || closed_; }) &&
         output_.find(text) != std::string::npos;
}

void Process::interrupt() { ::kill(pid_, SIGINT); }

void Process::kill() { ::kill(pid_, SIGKILL); }

int Process::waitForExit(std::chrono::milliseconds timeout) {
  if (exited_) return exitCode_;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  while (true) {
    const pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) break;
    if (std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      exited_ = true;
      exitCode_ = -1;
      return exitCode_;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  exited_ = true;
  // Death by a signal is reported as the shell does: SIGKILL, 9, gives 137.
  exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  // The program has gone, but the reader may not have taken its last words
  // from the pipe yet: output() after this must hold them.
  std::unique_lock lock(mutex_);
  // Bounded, because a process the program started may still hold the pipe open.
  changed_.wait_for(lock, std::chrono::seconds(5), [this] { return closed_; });
  return exitCode_;
}

std::string Process::output() {
  std::lock_guard lock(mutex_);
  return output_;
}

}  // namespace morvane::testkit
