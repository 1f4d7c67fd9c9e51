// The maker's notice, shown at start, and the maker's published shop list.
// Main thread.
#pragma once

#include "run/run_context.h"
#include "run/shop_list.h"

namespace morvane::run {

// Shows the notice, waits as it says, keeps its footer, or ends the run.
void isUpdate(RunContext& context);

// The maker's published shop list; ends the run (code 999) when unreachable.
ShopList getRemoteShopid(RunContext& context);

}  // namespace morvane::run
