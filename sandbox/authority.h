// A throwaway certificate authority, made once per process in a private
// temporary folder that is removed when the process ends normally: PEM files
// for a trusted CA and a 127.0.0.1/localhost server certificate it signed,
// one it signed for another host's name, and a server certificate signed by
// an authority nobody trusts.
#pragma once

#include <string>

namespace morvane::sandbox {

struct ServerCertificate {
  std::string certFile;
  std::string keyFile;
};

struct Authority {
  std::string caFile;           // trust this one
  ServerCertificate trusted;    // signed by caFile's authority
  ServerCertificate otherHost;  // signed by caFile's authority for other.example only
  ServerCertificate untrusted;  // signed by an unknown authority
};

const Authority& throwawayAuthority();

// Writes the system's trust store and the throwaway authority into one PEM
// file, as a user's SSL_CERT_FILE would hold them; gives its number of
// certificates.
int writeSystemStoreWithAuthority(const std::string& file);

}  // namespace morvane::sandbox
