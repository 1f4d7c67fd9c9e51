// The run-wide values and the outside world, built once in main and handed
// by reference to the driver, the workers and every call they make. The
// settings, values and endpoints are read-only after start-up; the console,
// clock, transport and random generator are safe from any thread.
#pragma once

#include <string>
#include <vector>

#include "console/clock.h"
#include "console/console.h"
#include "net/http_client.h"
#include "platform/endpoints.h"
#include "push/dispatch.h"
#include "records/progress_record.h"
#include "records/record_files.h"
#include "run/maker_addresses.h"
#include "settings/run_values.h"
#include "settings/settings.h"
#include "sys/random.h"

namespace morvane::run {

struct RunContext {
  const settings::Settings& settings;
  const settings::RunValues& values;
  console::Console& console;
  console::Clock& clock;
  net::HttpClient& http;
  const platform::Endpoints& endpoints;
  sys::Random& random;
  records::ProgressRecord& record;
  records::RecordFiles& files;
  push::Pushes& pushes;
  const MakerAddresses& maker;
};

}  // namespace morvane::run
