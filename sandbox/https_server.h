// A loopback HTTPS server (cpp-httplib over OpenSSL) for the sandbox world
// and the tests: real TLS with a certificate of the throwaway authority,
// routes registered by its owner, and a record of every request exactly as
// it arrived — request line, raw query, headers in their order, body — taken
// before the handler answers.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "sandbox/authority.h"

namespace morvane::sandbox {

struct RecordedRequest {
  std::string method;
  std::string path;
  std::string rawQuery;
  std::vector<std::pair<std::string, std::string>> headers;  // in arrival order
  std::string body;
  // When the connection was taken up (before the handshake) and when the
  // answer had been sent.
  std::chrono::steady_clock::time_point connected;
  std::chrono::steady_clock::time_point answered;

  // The first header of that name (any letter case), or "".
  std::string header(const std::string& name) const;
  std::vector<std::string> headerNames() const;
};

// Faults that can be put on the answers to chosen requests.
enum class Fault {
  None,
  ResetMidBody,   // half the answer's body, then the connection is reset
  Stall,          // no answer for kStallSeconds (past a shortened time limit)
  Html,           // an HTML error page instead of the answer
  Garbage,        // bytes of no text format at all
  ServerError,    // status 503 with a JSON body
  TruncatedGzip,  // the answer gzip-compressed and cut in half
  GzipBomb,       // 40 MiB of zeros, gzip-compressed to about 40 KB
};
inline constexpr double kStallSeconds = 2.5;
const char* faultName(Fault fault);

class HttpsServer {
 public:
  using Matcher = std::function<bool(const httplib::Request&)>;
  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

  explicit HttpsServer(const ServerCertificate& certificate = throwawayAuthority().trusted);
  ~HttpsServer();
  HttpsServer(const HttpsServer&) = delete;
  HttpsServer& operator=(const HttpsServer&) = delete;

  void get(const std::string& pattern, Handler handler);
  void post(const std::string& pattern, Handler handler);
  // Starts answering on 127.0.0.1 at a free port.
  void start();

  int port() const { return port_; }
  // "127.0.0.1:port": the form the endpoint overrides take.
  std::string hostPort() const { return "127.0.0.1:" + std::to_string(port_); }
  std::string baseUrl() const { return "https://" + hostPort(); }

  std::vector<RecordedRequest> requests() const;
  void clearRequests();
  // While set, every connection is cut with a reset after the handshake.
  void setResetConnections(bool reset) { resetConnections_ = reset; }
  // The answers to requests that `matches` are spoilt by `fault` (None: no
  // more faults). Requests are still recorded.
  void setFault(Fault fault, Matcher matches);

  // Used by the server's connection code: record() gives the request's
  // place in the record, for answered() once its answer is sent.
  std::size_t record(RecordedRequest request);
  void answered(std::size_t place, std::chrono::steady_clock::time_point at);
  bool resetConnections() const { return resetConnections_; }

 private:
  class RecordingServer;
  Handler recording(Handler handler);

  std::unique_ptr<RecordingServer> server_;
  std::thread thread_;
  int port_ = 0;
  std::atomic<bool> resetConnections_{false};
  mutable std::mutex mutex_;
  std::vector<RecordedRequest> requests_;  // guarded by mutex_
  Fault fault_ = Fault::None;              // guarded by mutex_
  Matcher faultMatches_;                   // guarded by mutex_
};

// Parses the raw bytes of one request.
RecordedRequest parseRawRequest(const std::string& raw);

}  // namespace morvane::sandbox
