#include "push/push_services.h"

namespace morvane::push {

PushServices pushServicesFromEnvironment(const sys::EnvironmentLookup& lookup) {
  PushServices services;
  sys::overrideFromEnvironment(lookup, "MORVANE_TELEGRAM_URL", services.telegram);
  sys::overrideFromEnvironment(lookup, "MORVANE_PUSHPLUS_URL", services.pushplus);
  sys::overrideFromEnvironment(lookup, "MORVANE_BARK_URL", services.bark);
  sys::overrideFromEnvironment(lookup, "MORVANE_WECOM_URL", services.wecom);
  return services;
}

}  // namespace morvane::push
