// The run-wide values and the outside world, built once in main and handed
// by reference to the driver, the workers and every call they make. The
// settings and values are read-only after start-up; the console and the
// clock are safe from any thread.
#pragma once

#include <string>
#include <vector>

#include "console/clock.h"
#include "console/console.h"
#include "settings/run_values.h"
#include "settings/settings.h"

namespace morvane::run {

struct RunContext {
  const settings::Settings& settings;
  const std::vector<std::string>& notifyMode;  // push channels in dispatch order
  const settings::RunValues& values;
  console::Console& console;
  console::Clock& clock;
};

}  // namespace morvane::run
