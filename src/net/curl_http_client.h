// The libcurl transport. Handles are pooled and reset between requests, so a
// parsed trust store is kept across requests (parsing it costs far more CPU
// than the TLS handshake) while nothing else carries over.
#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "net/http_client.h"

namespace morvane::net {

struct TransportOptions {
  // PEM file of trusted CA certificates; empty: the system's trust store
  // (on Windows its certificate store).
  std::string caFile;
  // A decoded body above this fails the request.
  std::size_t maxBodyBytes = std::size_t{32} << 20;
  // Replaces every request's time limit (tests shorten it).
  std::optional<double> timeoutOverride;
};

// The options a run uses: the trust store named by SSL_CERT_FILE, if set.
TransportOptions transportOptionsFromEnvironment();

class CurlHttpClient final : public HttpClient {
 public:
  explicit CurlHttpClient(TransportOptions options = {});
  ~CurlHttpClient() override;
  CurlHttpClient(const CurlHttpClient&) = delete;
  CurlHttpClient& operator=(const CurlHttpClient&) = delete;

  HttpResult send(const HttpRequest& request) override;

 private:
  void* takeHandle();
  void giveBack(void* handle);

  const TransportOptions options_;
  std::mutex poolMutex_;
  std::vector<void*> idleHandles_;  // guarded by poolMutex_
};

}  // namespace morvane::net
