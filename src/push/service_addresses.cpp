/*
 * Settles where a push request goes. ServiceAddresses reads the environment once, when
 * constructed, and afterwards answers from its map or from the channel's built-in address;
 * serverChanUrl joins such a base to a key.
 */
#include "push/service_addresses.h"

#include "net/http_client.h"
#include "push/channel_table.h"

namespace morvane::push {

ServiceAddresses::ServiceAddresses(const sys::EnvironmentLookup& lookup) {
  for (const Channel* channel : channels()) {
    const std::string_view variable = channel->service.variable;
    // A variable shared by several channels is stored once, under the first non-empty value.
    if (variable.empty() || replaced_.contains(variable)) continue;
    std::string address;
    sys::overrideFromEnvironment(lookup, std::string(variable), address);
    if (!address.empty()) replaced_.emplace(variable, std::move(address));
  }
}

ServiceBase ServiceAddresses::of(const Service& service) const {
  const auto found = replaced_.find(service.variable);
  // The variable is returned even when the built-in address is used, so messages can still name
  // the setting.
  return {found != replaced_.end() ? found->second : std::string(service.address), service.variable};
}

std::string serverChanUrl(const ServiceBase& base, const std::string& key) {
  // "sctp", the digits of the user's own host, "t", the rest.
  std::size_t digits = 4;
  while (digits < key.size() && key[digits] >= '0' && key[digits] <= '9') ++digits;
  // For "sctp123tabc" the scan stops at 7, on the "t", so the host number is key.substr(4, 3),
  // "123"; "sctptabc" has no digits and takes the shared host.
  const bool own = key.starts_with("sctp") && digits > 4 && digits < key.size() && key[digits] == 't';
  if (!own) return (base.url.empty() ? "https://sctapi.ftqq.com" : base.url) + "/" + key + ".send";
  const std::string host = base.url.empty() ? "https://" + key.substr(4, digits - 4) + ".push.ft07.com" : base.url;
  return host + "/send/" + key + ".send";
}

std::optional<std::string> plainAddressRefusal(const std::string& base, std::string_view setting) {
  if (net::isHttpsAddress(base)) return std::nullopt;
  return std::string(setting) + " 不是 https:// 地址，为保护令牌已拒绝推送";
}

}  // namespace morvane::push
