#include "testkit/trust.h"

#include <fstream>
#include <string>

#include "sandbox/authority.h"

namespace morvane::testkit {

net::TransportOptions trustTestAuthority() {
  net::TransportOptions options;
  options.caFile = sandbox::throwawayAuthority().caFile;
  return options;
}

int writeSystemStoreWithTestAuthority(const std::string& file) {
  {
    std::ofstream out(file);
    std::ifstream system("/etc/ssl/certs/ca-certificates.crt");
    std::ifstream test(sandbox::throwawayAuthority().caFile);
    out << system.rdbuf() << test.rdbuf();
  }
  int certificates = 0;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) certificates += line == "-----BEGIN CERTIFICATE-----";
  return certificates;
}

}  // namespace morvane::testkit
