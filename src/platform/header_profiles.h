// The header profiles the platform calls present, in their exact order:
// `mall` (shop pages, no cookie), `JDApp` (the join call), `mh5` (the offer
// query) and the account check's headers.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "net/http_client.h"
#include "platform/endpoints.h"

namespace morvane::platform {

// The app agent text of the JDApp profile.
std::string appUserAgent();

// The profile `intype` carrying `cookie`; nullopt for any other name.
std::optional<net::Headers> setHeaders(const Endpoints& endpoints, const std::string& cookie, std::string_view intype);

// The headers of the user-info call.
net::Headers userInfoHeaders(const Endpoints& endpoints, const std::string& cookie);

}  // namespace morvane::platform
