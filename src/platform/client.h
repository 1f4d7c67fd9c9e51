// What every platform call needs: the transport, the endpoints, the random
// draws of its requests and the run's timestamp (in callback names). Built
// once; the transport and the draws are safe from any thread.
#pragma once

#include <string>
#include <utility>

#include "net/http_client.h"
#include "platform/endpoints.h"
#include "sys/random.h"

namespace morvane::platform {

struct PlatformClient {
  net::HttpClient& http;
  const Endpoints& endpoints;
  sys::Random& random;
  long long timestamp;  // milliseconds since the epoch at start
};

// One platform call: a GET of `url` with `headers`, following redirects to
// any https address, within the platform's time limit.
inline net::HttpResult platformGet(const PlatformClient& client, std::string url, net::Headers headers) {
  net::HttpRequest request;
  request.redirects = net::Redirects::AnyHttps;
  request.url = std::move(url);
  request.headers = std::move(headers);
  request.timeoutSeconds = kPlatformTimeoutSeconds;
  return client.http.send(request);
}

}  // namespace morvane::platform
