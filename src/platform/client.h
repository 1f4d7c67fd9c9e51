// What every platform call needs: the transport, the endpoints, the random
// draws of its requests and the run's timestamp (in callback names). Built
// once; the transport and the draws are safe from any thread.
#pragma once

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

}  // namespace morvane::platform
