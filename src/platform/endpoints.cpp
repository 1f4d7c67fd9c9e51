#include "platform/endpoints.h"

namespace morvane::platform {

Endpoints endpointsFromEnvironment(const std::function<std::optional<std::string>(const std::string&)>& lookup) {
  Endpoints endpoints;
  const auto take = [&](const char* name, std::string& host) {
    if (const auto value = lookup(name); value && !value->empty()) host = *value;
  };
  take("MORVANE_SHOP_HOST", endpoints.shopSite);
  take("MORVANE_MEMBER_HOST", endpoints.memberSite);
  take("MORVANE_API_HOST", endpoints.apiHost);
  take("MORVANE_USERINFO_HOST", endpoints.userInfoHost);
  take("MORVANE_HOME_HOST", endpoints.homeSite);
  return endpoints;
}

}  // namespace morvane::platform
