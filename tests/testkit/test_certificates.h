// A throwaway certificate authority, made once per test process: PEM files
// for a trusted CA and a 127.0.0.1/localhost server certificate it signed,
// one it signed for another host's name, and a server certificate signed by
// an authority nobody trusts.
#pragma once

#include <string>

namespace morvane::testkit {

struct ServerCertificate {
  std::string certFile;
  std::string keyFile;
};

struct TestCertificates {
  std::string caFile;           // trust this one
  ServerCertificate trusted;    // signed by caFile's authority
  ServerCertificate otherHost;  // signed by caFile's authority for other.example only
  ServerCertificate untrusted;  // signed by an unknown authority
};

const TestCertificates& testCertificates();

}  // namespace morvane::testkit
