// An in-process transport for tests and fuzz targets: no socket, no TLS.
// Every request is kept, and answered by the answer function given (status
// 200 with an empty body until one is). Safe from any number of threads.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "net/http_client.h"

namespace morvane::testkit {

class FakeTransport final : public net::HttpClient {
 public:
  using Answer = std::function<net::HttpResult(const net::HttpRequest&)>;

  // A response with this status and body.
  static net::HttpResult answered(std::string body, long status = 200);
  // A failed request with this console line.
  static net::HttpResult failed(std::string error);

  void answerWith(Answer answer);
  // Every request gets status 200 and `body`.
  void answerAll(std::string body);
  // Off: requests are answered but not kept (a fuzz target's millions).
  void keepRequests(bool keep);

  net::HttpResult send(const net::HttpRequest& request) override;

  std::vector<net::HttpRequest> requests() const;
  void forgetRequests();

 private:
  mutable std::mutex mutex_;
  Answer answer_;                           // guarded by mutex_
  bool keep_ = true;                        // guarded by mutex_
  std::vector<net::HttpRequest> requests_;  // guarded by mutex_
};

}  // namespace morvane::testkit
