#include "platform/endpoints.h"

namespace morvane::platform {

Endpoints endpointsFromEnvironment(const sys::EnvironmentLookup& lookup) {
  Endpoints endpoints;
  sys::overrideFromEnvironment(lookup, "MORVANE_SHOP_HOST", endpoints.shopSite);
  sys::overrideFromEnvironment(lookup, "MORVANE_MEMBER_HOST", endpoints.memberSite);
  sys::overrideFromEnvironment(lookup, "MORVANE_API_HOST", endpoints.apiHost);
  sys::overrideFromEnvironment(lookup, "MORVANE_USERINFO_HOST", endpoints.userInfoHost);
  sys::overrideFromEnvironment(lookup, "MORVANE_HOME_HOST", endpoints.homeSite);
  return endpoints;
}

}  // namespace morvane::platform
