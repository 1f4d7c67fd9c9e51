/*
 * Runs the system's tinyproxy as a child process. The constructor picks a port, writes the
 * configuration into the test's folder, forks, executes the program and polls the port until it
 * takes connections; the destructor ends the child and waits for it, so that no zombie is left.
 * The folder is held by reference and must outlive the object, since log() reads from it.
 */
#include "testkit/tiny_proxy.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

namespace morvane::testkit {
namespace {

constexpr char kTinyProxy[] = "/usr/bin/tinyproxy";

sockaddr_in loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// Binding to port 0 lets the system choose, and getsockname() reads the choice back. The socket is
// closed so that the proxy can bind the same number.
int freePort() {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = loopback(0);
  socklen_t length = sizeof address;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(fd);
  return ntohs(address.sin_port);
}

}  // namespace

bool TinyProxy::installed() { return ::access(kTinyProxy, X_OK) == 0; }

TinyProxy::TinyProxy(const TempDir& dir, const std::string& basicAuth) : dir_(dir), port_(freePort()) {
  const std::string config = dir.pwd() + "tinyproxy.conf";
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // the child reads it.
  std::ofstream(config) << "Port " << port_ << "\nListen 127.0.0.1\nTimeout 30\nMaxClients 10\n"
                        << "LogLevel Connect\nPidFile \"" << dir.pwd() << "tinyproxy.pid\"\nAllow 127.0.0.1\n"
                        << (basicAuth.empty() ? "" : "BasicAuth " + basicAuth + "\n");
  const std::string output = dir.pwd() + "tinyproxy.out";
  pid_ = ::fork();
  if (pid_ == 0) {
    // Both streams go to the one file that log() reads; "a" keeps the second opening from
    // truncating it.
    if (std::freopen(output.c_str(), "w", stdout) == nullptr || std::freopen(output.c_str(), "a", stderr) == nullptr) {
      ::_exit(126);
    }
    ::execl(kTinyProxy, "tinyproxy", "-d", "-c", config.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // Waits about 5 seconds at most (100 times 50 ms), then returns even if nothing listens.
  for (int i = 0; i < 100 && !listening(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

TinyProxy::~TinyProxy() {
  ::kill(pid_, SIGTERM);
  ::waitpid(pid_, nullptr, 0);
}

bool TinyProxy::listening() const {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  const sockaddr_in address = loopback(port_);
  const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return connected;
}

std::string TinyProxy::log() const { return dir_.read("tinyproxy.out"); }

}  // namespace morvane::testkit
