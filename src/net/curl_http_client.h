// The libcurl transport, for HTTPS requests and mail. Handles are pooled and
// reset between requests, and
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
#include "net/mail_client.h"
#include "net/trust_store.h"

namespace morvane::net {

struct TransportOptions {
  // PEM file of trusted CA certificates, or else a folder of hashed ones;
  // both empty: libcurl's own default (on Windows the system's certificate
  // store).
  std::string caFile;
  std::string caFolder;
  // Name servers for the resolver ("192.0.2.1,[2001:db8::1]"); empty: the
  // system's. Only a libcurl built with c-ares (the static programs') takes
  // them.
  std::string nameServers;
  // A decoded body above this fails the request.
  std::size_t maxBodyBytes = std::size_t{32} << 20;
  // Replaces every request's time limit (tests shorten it).
  std::optional<double> timeoutOverride;
};

// The options a run uses: the trust store found, and the name servers to name.
TransportOptions transportOptionsFor(const TrustStoreSearch& trust, const std::string& nameServers);

class CurlHttpClient final : public HttpClient, public MailClient {
 public:
  explicit CurlHttpClient(TransportOptions options = {});
  ~CurlHttpClient() override;
  CurlHttpClient(const CurlHttpClient&) = delete;
  CurlHttpClient& operator=(const CurlHttpClient&) = delete;

  HttpResult send(const HttpRequest& request) override;
  MailResult send(const MailRequest& request) override;

 private:
  // What every connection of a reset handle shares: verification against
  // the trust store, nothing kept from earlier ones, the name servers and
  // the time limit (or the tests' override).
  void prepareConnection(void* handle, double timeoutSeconds);
  void* takeHandle();
  void giveBack(void* handle);
  // The shared trust store (an X509_STORE), or null where there is none to
  // share: the file or folder cannot be read (libcurl then reads it itself
  // and says why), none was found, or the trust store is the Windows
  // certificate store.
  void* trustStore();

  const TransportOptions options_;
  std::once_flag trustStoreLoaded_;
  void* trustStore_ = nullptr;
  std::mutex poolMutex_;
  std::vector<void*> idleHandles_;  // guarded by poolMutex_
};

}  // namespace morvane::net
