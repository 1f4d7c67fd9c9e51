// The run-wide values and the outside world, built once in main and handed
// by reference to the driver and the workers, which give each layer below
// its own narrow handle (the platform client, the record files, the push
// dispatch). The settings and values are read-only after start-up; the
// console, clock, transport, platform client, record and files are safe from
// any thread; the pushes are sent from the main thread.
#pragma once

#include <string>
#include <vector>

#include "console/clock.h"
#include "console/console.h"
#include "net/http_client.h"
#include "platform/client.h"
#include "push/dispatch.h"
#include "records/progress_record.h"
#include "records/record_files.h"
#include "run/maker_addresses.h"
#include "settings/run_values.h"
#include "settings/settings.h"

namespace morvane::run {

struct RunContext {
  const settings::Settings& settings;
  const settings::RunValues& values;
  console::Console& console;
  console::Clock& clock;
  net::HttpClient& http;  // the maker's notice and published list
  const platform::PlatformClient& platform;
  records::ProgressRecord& record;
  records::RecordFiles& files;
  push::Pushes& pushes;
  const MakerAddresses& maker;
};

// The pause `sleepNum` between two requests of the walk.
inline void pause(const RunContext& context) { context.clock.sleep(context.settings.sleepNum.value_or(0)); }

}  // namespace morvane::run
