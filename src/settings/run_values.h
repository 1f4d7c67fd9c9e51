// Run-wide values fixed at start-up and read by everyone afterwards.
#pragma once

#include <string>

#include "settings/version.h"

namespace morvane::settings {

struct RunValues {
  std::string version = kVersion;
  long long timestamp = 0;  // start time, whole milliseconds since the epoch (rounded)
  std::string today;        // start date, "%Y-%m-%d"; names the day's record files
  std::string pwd;          // absolute working folder followed by "/"
};

}  // namespace morvane::settings
