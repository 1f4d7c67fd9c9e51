// The shop walk: one worker's range of shop positions and every account's
// turn at each shop — single-account mode (one offer query serves the
// following accounts) or concurrent mode (a task per account and shop). Runs
// on a worker thread, or on the main thread for a one-entry list. Every
// failure inside an account's turn is caught there and reported; the walk
// goes on. In concurrent mode every task started is waited for before the
// walk moves on or stops.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/account.h"
#include "run/run_context.h"
#include "run/shop_list.h"

namespace morvane::run {

// Walks positions startNum up to, not including, endNum as worker threadNum.
// A failure that no turn can handle (a task that cannot start, say) stops the
// worker at that shop: it is put into the run report and the shop's position
// is kept in the progress record, so that the next run resumes there.
void OpenVipCrad(RunContext& context, std::size_t startNum, std::size_t endNum, const ShopList& shopids,
                 const std::vector<platform::Account>& accounts, int threadNum);

// A worker that cannot go on at position i: says so in the run report and
// keeps the position in the progress record, so that the next run resumes
// there.
void stopWorker(RunContext& context, std::size_t i, int threadNum, const ShopList& shopids,
                const std::vector<platform::Account>& accounts, const std::string& reason);

// Account `accountNumber`'s turn at `position` in concurrent mode, on a task
// of its own.
void concurrentTurn(RunContext& context, std::size_t position, const platform::Account& account, std::size_t endNum,
                    int accountNumber, const ShopList& shopids, int threadNum, std::size_t userCount);

// Prints "\r", then the progress line of worker threadNum at `start` of
// `end` (worker 2 measured within its own half, from midNum).
void progress_bar(RunContext& context, std::size_t start, std::size_t end, int threadNum, std::size_t midNum);

// The percentage progress_bar shows: two decimals, shortest form.
std::string progressPercent(std::size_t start, std::size_t end, int threadNum, std::size_t midNum);

}  // namespace morvane::run
