/*
 * Settles where pushes go: default addresses, replaced from the environment, then narrowed by a
 * user setting or by the form of a key. Callers build their URLs on these bases and ask
 * plainAddressRefusal before putting a token into a request.
 */
#include "push/push_services.h"

#include "net/http_client.h"

namespace morvane::push {

PushServices pushServicesFromEnvironment(const sys::EnvironmentLookup& lookup) {
  PushServices services;
  sys::overrideFromEnvironment(lookup, "MORVANE_TELEGRAM_URL", services.telegram);
  sys::overrideFromEnvironment(lookup, "MORVANE_PUSHPLUS_URL", services.pushplus);
  sys::overrideFromEnvironment(lookup, "MORVANE_BARK_URL", services.bark);
  sys::overrideFromEnvironment(lookup, "MORVANE_WECOM_URL", services.wecom);
  sys::overrideFromEnvironment(lookup, "MORVANE_SERVERCHAN_URL", services.serverchan);
  sys::overrideFromEnvironment(lookup, "MORVANE_DINGTALK_URL", services.dingtalk);
  sys::overrideFromEnvironment(lookup, "MORVANE_FEISHU_URL", services.feishu);
  sys::overrideFromEnvironment(lookup, "MORVANE_NTFY_URL", services.ntfy);
  sys::overrideFromEnvironment(lookup, "MORVANE_PUSHDEER_URL", services.pushdeer);
  sys::overrideFromEnvironment(lookup, "MORVANE_WXPUSHER_URL", services.wxpusher);
  return services;
}

// The setting's name travels with the address, so that a refusal can tell the user which one to
// correct.
ServiceBase wecomBase(const settings::Settings& settings, const PushServices& services) {
  if (!settings.QYWX_ORIGIN.empty()) return {settings.QYWX_ORIGIN, "QYWX_ORIGIN"};
  return {services.wecom, "MORVANE_WECOM_URL"};
}

std::string serverChanUrl(const PushServices& services, const std::string& key) {
  // "sctp", the digits of the user's own host, "t", the rest.
  std::size_t digits = 4;
  while (digits < key.size() && key[digits] >= '0' && key[digits] <= '9') ++digits;
  // Needs at least one digit and then a "t": "sctp12tABC" stops at index 6 and goes to host
  // "12.push.ft07.com", while "sctpABC" takes the common host. The size test comes before
  // key[digits] is read.
  const bool own = key.starts_with("sctp") && digits > 4 && digits < key.size() && key[digits] == 't';
  if (!own)
    return (services.serverchan.empty() ? "https://sctapi.ftqq.com" : services.serverchan) + "/" + key + ".send";
  const std::string base =
      services.serverchan.empty() ? "https://" + key.substr(4, digits - 4) + ".push.ft07.com" : services.serverchan;
  return base + "/send/" + key + ".send";
}

// A returned text means stop and print it; nullopt means go on.
std::optional<std::string> plainAddressRefusal(const std::string& base, std::string_view setting) {
  if (net::isHttpsAddress(base)) return std::nullopt;
  return std::string(setting) + " 不是 https:// 地址，为保护令牌已拒绝推送";
}

}  // namespace morvane::push
