// The base addresses of the push services ("https://host[:port]", no final
// "/"): the real services unless replaced through the environment. Never
// printed.
#pragma once

#include <string>

#include "sys/environment.h"

namespace morvane::push {

struct PushServices {
  std::string telegram = "https://api.telegram.org";   // MORVANE_TELEGRAM_URL (TG_API_HOST wins)
  std::string pushplus = "https://www.pushplus.plus";  // MORVANE_PUSHPLUS_URL
  std::string bark = "https://api.day.app";            // MORVANE_BARK_URL
  std::string wecom = "https://qyapi.weixin.qq.com";   // MORVANE_WECOM_URL
};

PushServices pushServicesFromEnvironment(const sys::EnvironmentLookup& lookup);

}  // namespace morvane::push
