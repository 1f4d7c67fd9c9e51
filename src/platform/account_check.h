// The account check: JD_COOKIE cut into accounts, each checked against the
// platform's user-info call. Main thread, before the walk; expired accounts
// are reported and pushed at once.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/account.h"
#include "run/run_context.h"

namespace morvane::platform {

// Every non-overlapping "pt_key=...pt_pin=...;" segment, in order.
std::vector<std::string> cutCookieSegments(std::string_view cookieText);

// The segment's pt_pin, percent-decoded; nullopt when it cannot be read.
std::optional<std::string> pinOf(std::string_view segment);

// The account's nickname from the platform, or nullopt (reported and pushed)
// when the account has expired or the check failed.
std::optional<std::string> getUserInfo(run::RunContext& context, const std::string& ck, const std::string& pinName,
                                       int userNum);

// The valid accounts in cookie order; ends the run with code 4 when the
// cookie text has no usable segment, code 3 when no account is valid. An
// account given again (the same pin) is left out with a line, and so is one
// whose pin would name another entry of the progress record (a key of its
// own, or another pin followed by "_ok").
std::vector<Account> iscookie(run::RunContext& context);

}  // namespace morvane::platform
