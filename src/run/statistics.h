// The end-of-run statistics, read back from log/memory.json. Main thread.
#pragma once

#include <vector>

#include "platform/account.h"
#include "run/run_context.h"

namespace morvane::run {

// Prints (through message) one line per account and the run total; prints
// nothing at all when log/memory.json does not exist.
void printStatistics(RunContext& context, const std::vector<platform::Account>& accounts);

}  // namespace morvane::run
