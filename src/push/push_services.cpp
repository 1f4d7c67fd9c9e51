#include "push/push_services.h"

#include "net/http_client.h"

namespace morvane::push {

PushServices pushServicesFromEnvironment(const sys::EnvironmentLookup& lookup) {
  PushServices services;
  sys::overrideFromEnvironment(lookup, "MORVANE_TELEGRAM_URL", services.telegram);
  sys::overrideFromEnvironment(lookup, "MORVANE_PUSHPLUS_URL", services.pushplus);
  sys::overrideFromEnvironment(lookup, "MORVANE_BARK_URL", services.bark);
  sys::overrideFromEnvironment(lookup, "MORVANE_WECOM_URL", services.wecom);
  return services;
}

std::optional<std::string> plainAddressRefusal(const std::string& base, std::string_view setting) {
  if (net::isHttpsAddress(base)) return std::nullopt;
  return std::string(setting) + " 不是 https:// 地址，为保护令牌已拒绝推送";
}

}  // namespace morvane::push
