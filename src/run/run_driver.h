// The run driver: the one run of the program, from banner to exit. Main
// thread; starts the two walk workers and waits for them.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "run/run_context.h"

namespace morvane::run {

// Who walks which positions: worker 1 from its start up to, not including,
// midNum, worker 2 from its start to the end; a one-entry list is walked up
// to position 1 by worker 1 alone, on the main thread.
struct WorkerRange {
  int threadNum;
  std::size_t startNum;
  std::size_t endNum;
  bool operator==(const WorkerRange&) const = default;
};
struct WalkPlan {
  std::vector<WorkerRange> workers;
  bool onMainThread;
};
WalkPlan planWalk(std::size_t endShopidNum, std::size_t startNum1, std::size_t startNum2);

inline constexpr char kPushTitle[] = "【Morvane】";

// The two workers' start positions (worker 1 from 0, worker 2 from midNum,
// unless the progress record resumes them). When the previous run had
// finished, asks whether to run again: "1" starts afresh, "0" ends the run
// (code 0 after 10 s), anything else or no answer ends it with code 3.
std::pair<std::size_t, std::size_t> resumePositions(RunContext& context, std::size_t midNum, std::size_t endNum,
                                                    const std::vector<std::string>& pins);

// Never returns: ends with an ExitRequest (code 0 after a full run, or the
// code of whatever stopped it). `context` must outlive the process's end,
// because workers cut loose by an interrupt keep using it.
[[noreturn]] void start(RunContext& context);

}  // namespace morvane::run
