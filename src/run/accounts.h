// The account check: JD_COOKIE cut into accounts, each checked against the
// platform in cookie order. Main thread, before the walk; an expired account
// is reported and pushed at once.
#pragma once

#include <vector>

#include "platform/account.h"
#include "run/run_context.h"

namespace morvane::run {

inline constexpr char kExpiredTitle[] = "【Morvane】Cookie 已失效！";

// The valid accounts in cookie order; ends the run with code 4 when the
// cookie text has no usable segment, code 3 when no account is valid. An
// account given again (the same pin) is left out with a line, and so is one
// whose pin would name another entry of the progress record (a key of its
// own, or another pin followed by "_ok").
std::vector<platform::Account> iscookie(RunContext& context);

}  // namespace morvane::run
