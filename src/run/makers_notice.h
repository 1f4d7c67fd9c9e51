// The maker's notice, read at every start, and the maker's published shop
// list. Main thread.
#pragma once

#include <optional>
#include <string>

#include "run/run_context.h"
#include "run/shop_list.h"

namespace morvane::run {

// "该内容无法显示" answers are fetched again, at most this often in all, and
// within one deadline for each address (makers_notice.cpp).
inline constexpr int kMaxNoticeFetches = 10;

// Shows the notice, waits as it says and keeps its footer, or ends the run
// (code 666).
void isUpdate(RunContext& context);

// The maker's published shop list, split at "\n"; ends the run (code 999)
// when it cannot be fetched.
ShopList getRemoteShopid(RunContext& context);

}  // namespace morvane::run
