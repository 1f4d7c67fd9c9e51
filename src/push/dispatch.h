// Push dispatch: one title and text to every channel of notify_mode, in
// order. Main thread. A failed push never stops the run.
#pragma once

#include <string>

#include "run/run_context.h"

namespace morvane::push {

void send(run::RunContext& context, const std::string& title, const std::string& content);

}  // namespace morvane::push
