// The shop walk: one worker's range of shop positions, every account's turn
// at each shop. Runs on a worker thread (or the main thread for a one-entry
// list).
#pragma once

#include <cstddef>
#include <vector>

#include "platform/account.h"
#include "run/run_context.h"
#include "run/shop_list.h"

namespace morvane::run {

// Walks positions startNum up to, not including, endNum as worker threadNum.
void OpenVipCrad(RunContext& context, std::size_t startNum, std::size_t endNum, const ShopList& shopids,
                 const std::vector<platform::Account>& accounts, int threadNum);

// The closing progress line of the driver and the walk's progress lines.
void progress_bar(RunContext& context, std::size_t start, std::size_t end, int threadNum, std::size_t midNum);

}  // namespace morvane::run
