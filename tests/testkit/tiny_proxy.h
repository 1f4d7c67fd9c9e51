// A real HTTP proxy on loopback: tinyproxy from the system's packages,
// started on a free port for the lifetime of the object. Its log (with a
// "CONNECT host:port" line per tunnel) is `log()`. Given `basicAuth`
// ("user password"), it lets only clients with those credentials through.
#pragma once

#include <sys/types.h>

#include <string>

#include "testkit/temp_dir.h"

namespace morvane::testkit {

class TinyProxy {
 public:
  explicit TinyProxy(const TempDir& dir, const std::string& basicAuth = "");
  ~TinyProxy();
  TinyProxy(const TinyProxy&) = delete;
  TinyProxy& operator=(const TinyProxy&) = delete;

  static bool installed();
  int port() const { return port_; }
  bool listening() const;
  std::string log() const;

 private:
  const TempDir& dir_;
  int port_ = 0;
  pid_t pid_ = -1;
};

}  // namespace morvane::testkit
