// The test kit's tap around a loopback server (sandbox::ServerTap): a record
// of every request exactly as it arrived — request line, raw query, headers
// in their order, body — taken before its handler answers, faults put on the
// answers to chosen requests, connections cut after the handshake, and
// answers replaced by a test's own. Safe from the server's threads.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "sandbox/https_server.h"

namespace morvane::testkit {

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

// Parses the raw bytes of one request.
RecordedRequest parseRawRequest(const std::string& raw);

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

class WireTap final : public sandbox::ServerTap {
 public:
  using Matcher = std::function<bool(const httplib::Request&)>;
  // Changes an answer its handler made (before any fault is put on it).
  using Rewriter = std::function<void(const httplib::Request&, httplib::Response&)>;

  // Taps `server` until the tap goes; going, it waits for the connections
  // that still use it.
  explicit WireTap(sandbox::HttpsServer& server);
  ~WireTap() override;
  WireTap(const WireTap&) = delete;
  WireTap& operator=(const WireTap&) = delete;

  std::vector<RecordedRequest> requests() const;
  void clearRequests();
  // While set, every connection is cut with a reset after the handshake.
  void setResetConnections(bool reset) { resetConnections_ = reset; }
  // The answers to requests that `matches` are spoilt by `fault` (None: no
  // more faults). Requests are still recorded.
  void setFault(Fault fault, Matcher matches);
  void setRewriter(Rewriter rewriter);

  bool cutsConnection() override { return resetConnections_; }
  std::size_t arrived(const std::string& raw, std::chrono::steady_clock::time_point connected) override;
  bool answering(std::size_t token, const httplib::Request& request, httplib::Response& response) override;
  void sent(std::size_t token, std::chrono::steady_clock::time_point at) override;

 private:
  sandbox::HttpsServer& server_;
  std::atomic<bool> resetConnections_{false};
  mutable std::mutex mutex_;
  std::vector<RecordedRequest> requests_;  // guarded by mutex_
  Fault fault_ = Fault::None;              // guarded by mutex_
  Matcher faultMatches_;                   // guarded by mutex_
  Rewriter rewriter_;                      // guarded by mutex_
};

}  // namespace morvane::testkit
