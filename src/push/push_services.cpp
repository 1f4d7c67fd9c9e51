#include "push/push_services.h"

namespace morvane::push {

PushServices pushServicesFromEnvironment(const std::function<std::optional<std::string>(const std::string&)>& lookup) {
  PushServices services;
  const auto take = [&](const char* name, std::string& base) {
    if (const auto value = lookup(name); value && !value->empty()) base = *value;
  };
  take("MORVANE_TELEGRAM_URL", services.telegram);
  take("MORVANE_PUSHPLUS_URL", services.pushplus);
  take("MORVANE_BARK_URL", services.bark);
  take("MORVANE_WECOM_URL", services.wecom);
  return services;
}

}  // namespace morvane::push
