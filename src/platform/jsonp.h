// Cutting the JSON out of the platform's JSONP answers. Linear time on any
// text (RE2); the first match only, with the shortest capture.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace morvane::platform {

// Offer query and join result: "jsonp_.*?\((.*?)\);" across lines, any
// letter case. The capture ends at the first ");" — also one inside a JSON
// string, which leaves text that is not JSON.
std::optional<std::string> cutMembershipJson(std::string_view text);

// Account check: "GetJDUserInfoUnion.*?\((.*?)\)", letter case counts, no
// match across a line break.
std::optional<std::string> cutUserInfoJson(std::string_view text);

}  // namespace morvane::platform
