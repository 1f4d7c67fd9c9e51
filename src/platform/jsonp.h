// Cutting the JSON out of the platform's JSONP answers. Linear time on any
// text (RE2); the first match only, with the shortest capture.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace morvane::platform {

// Both cuts find the callback's "(" as the plain rule does, then read the
// JSON value that follows it, strings and brackets respected, so that a ")"
// or ");" inside a nickname or card name does not end the cut; the value
// must be followed by the closing ");" or ")". When it is not (a value never
// closed, say), the plain rule cuts as it always did.

// Offer query and join result: "jsonp_.*?\((.*?)\);" across lines, any
// letter case.
std::optional<std::string> cutMembershipJson(std::string_view text);

// Account check: "GetJDUserInfoUnion.*?\((.*?)\)", letter case counts, no
// match across a line break.
std::optional<std::string> cutUserInfoJson(std::string_view text);

}  // namespace morvane::platform
