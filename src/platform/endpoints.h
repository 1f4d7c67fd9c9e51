// The platform's hosts, by role. Each defaults to the platform's real host
// and can be replaced ("host" or "host:port") through an environment
// variable; the same text goes into the address (always https) and the Host
// header. Host names are no secret: a transport failure may name one.
#pragma once

#include <string>

#include "sys/environment.h"

namespace morvane::platform {

// Time limit of every platform request.
inline constexpr double kPlatformTimeoutSeconds = 60;

struct Endpoints {
  std::string shopSite = "shop.m.jd.com";          // MORVANE_SHOP_HOST: shop pages
  std::string memberSite = "shopmember.m.jd.com";  // MORVANE_MEMBER_HOST: card pages, cancel address
  std::string apiHost = "api.m.jd.com";            // MORVANE_API_HOST: offer query and join call
  std::string userInfoHost = "me-api.jd.com";      // MORVANE_USERINFO_HOST: account check
  std::string homeSite = "home.m.jd.com";          // MORVANE_HOME_HOST: Referer of the account check
};

Endpoints endpointsFromEnvironment(const sys::EnvironmentLookup& lookup);

}  // namespace morvane::platform
