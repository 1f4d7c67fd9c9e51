// The account check: JD_COOKIE cut into accounts, each checked against the
// platform. Main thread, before the walk.
#pragma once

#include <vector>

#include "platform/account.h"
#include "run/run_context.h"

namespace morvane::platform {

// The valid accounts in cookie order; ends the run (codes 4 and 3) when none
// is usable.
std::vector<Account> iscookie(run::RunContext& context);

}  // namespace morvane::platform
