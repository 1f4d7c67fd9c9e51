// The transport options of tests that talk to the loopback world.
#pragma once

#include "net/curl_http_client.h"

namespace morvane::testkit {

// Transport options that trust the throwaway authority and nothing else.
net::TransportOptions trustTestAuthority();

// Writes the system's trust store and the throwaway authority into one PEM
// file, as a user's SSL_CERT_FILE would hold them; gives its number of
// certificates.
int writeSystemStoreWithTestAuthority(const std::string& file);

}  // namespace morvane::testkit
