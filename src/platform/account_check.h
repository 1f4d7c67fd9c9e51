// The account check's pieces: JD_COOKIE cut into account segments, their
// pins, and the platform's user-info call. Keeps no state between requests.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/client.h"

namespace morvane::platform {

// Every non-overlapping "pt_key=...pt_pin=...;" segment, in order.
std::vector<std::string> cutCookieSegments(std::string_view cookieText);

// The segment's pt_pin, percent-decoded; nullopt when it cannot be read.
std::optional<std::string> pinOf(std::string_view segment);

struct UserInfo {
  std::optional<std::string> nickname;  // set for a valid login (printable)
  std::string failure;                  // set when the request failed (the login may still be good)
};

// Asks the platform who the segment `ck` logs in as.
UserInfo getUserInfo(const PlatformClient& client, const std::string& ck);

}  // namespace morvane::platform
