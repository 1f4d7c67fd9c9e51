// The run driver: the one run of the program, from banner to exit. Main
// thread; starts the two walk workers and waits for them.
#pragma once

#include "run/run_context.h"

namespace morvane::run {

inline constexpr char kPushTitle[] = "【Morvane】";

// Never returns: ends with an ExitRequest (code 0 after a full run, or the
// code of whatever stopped it). `context` must outlive the process's end,
// because workers cut loose by an interrupt keep using it.
[[noreturn]] void start(RunContext& context);

}  // namespace morvane::run
