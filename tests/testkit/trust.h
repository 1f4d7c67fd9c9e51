// The transport options of tests that talk to the loopback world.
#pragma once

#include "net/curl_http_client.h"

namespace morvane::testkit {

// Transport options that trust the throwaway authority and nothing else.
net::TransportOptions trustTestAuthority();

}  // namespace morvane::testkit
