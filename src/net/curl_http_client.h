// The libcurl transport. Handles are pooled and reset between requests, and
// every connection of a client verifies against one trust store parsed at
// its first request (parsing it costs far more CPU than a TLS handshake, and
// each parsed copy holds about a megabyte), while nothing else carries over.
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
  // The shared trust store (an X509_STORE), or null where there is none to
  // share: the file cannot be read (libcurl then reads it itself and says
  // why) or the trust store is the Windows certificate store.
  void* trustStore();

  const TransportOptions options_;
  std::once_flag trustStoreLoaded_;
  void* trustStore_ = nullptr;
  std::mutex poolMutex_;
  std::vector<void*> idleHandles_;  // guarded by poolMutex_
};

}  // namespace morvane::net
