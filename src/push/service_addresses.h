// The base addresses of the push services ("https://host[:port]", no final
// "/"): each channel's real service unless its MORVANE_<SERVICE>_URL
// replaces it. Tokens and keys are never put into them; a transport failure
// may name the host.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "push/channel.h"
#include "sys/environment.h"

namespace morvane::push {

class ServiceAddresses {
 public:
  // The real services.
  ServiceAddresses() = default;
  // Each channel's MORVANE_<SERVICE>_URL that is set and not empty.
  explicit ServiceAddresses(const sys::EnvironmentLookup& lookup);

  ServiceBase of(const Service& service) const;

 private:
  std::map<std::string, std::string, std::less<>> replaced_;  // by variable
};

// Where a ServerChan key sends: "https://sctapi.ftqq.com/KEY.send", or for a
// key "sctp<n>t…" "https://<n>.push.ft07.com/send/KEY.send"; a replaced
// base keeps the path.
std::string serverChanUrl(const ServiceBase& base, const std::string& key);

// The console line refusing a base address that is not "https://...",
// naming the setting it came from (never its value), or nullopt when the
// address is an https one: tokens and reports never travel in clear.
std::optional<std::string> plainAddressRefusal(const std::string& base, std::string_view setting);

}  // namespace morvane::push
