// The end-of-run statistics, read back from log/memory.json. Main thread.
#pragma once

#include <vector>

#include "platform/account.h"
#include "run/run_context.h"

namespace morvane::run {

// Prints (through message) one line per account and the run total, from
// the progress record's totals (the file, or the run's own record when the
// file could not be saved, with a line saying so); prints nothing at all when
// there is no record.
void printStatistics(RunContext& context, const std::vector<platform::Account>& accounts);

}  // namespace morvane::run
