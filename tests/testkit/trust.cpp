/*
 * Builds default transport options whose CA file is the sandbox's throwaway authority.
 */
#include "testkit/trust.h"

#include "sandbox/authority.h"

namespace morvane::testkit {

net::TransportOptions trustTestAuthority() {
  net::TransportOptions options;
  options.caFile = sandbox::throwawayAuthority().caFile;
  return options;
}

}  // namespace morvane::testkit
