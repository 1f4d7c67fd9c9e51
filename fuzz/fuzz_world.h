// A run's world for fuzz targets: a private working folder, settings for a
// walk, a console that writes nowhere, and the test kit's clock (it never
// waits) and transport (it answers every request with the fuzzer's bytes).
// Built once per process; each input only changes what the transport answers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "net/mail_client.h"
#include "platform/endpoints.h"
#include "push/service_addresses.h"
#include "records/progress_record.h"
#include "records/record_files.h"
#include "run/maker_addresses.h"
#include "run/run_context.h"
#include "settings/channel_settings.h"
#include "settings/run_values.h"
#include "settings/settings.h"
#include "sys/random.h"
#include "sys/system.h"
#include "testkit/fake_clock.h"
#include "testkit/fake_transport.h"

namespace morvane::fuzz {

struct World {
  World() {
    folder = std::filesystem::temp_directory_path() / ("morvane-fuzz-" + std::to_string(sys::processId()));
    std::filesystem::create_directories(folder / "log");
    values.pwd = folder.string() + "/";
    values.timestamp = 1772352000000;
    values.today = "2026-03-01";
    settings.JD_COOKIE = "pt_key=AAJk;pt_pin=jd_a;";
    settings.openCardBean = 10;
    settings.sleepNum = 0.0;
    settings.memory = settings::Flag::True;
    settings.printlog = settings::Flag::False;
    http.keepRequests(false);
  }

  std::filesystem::path folder;
  settings::Settings settings;
  settings::RunValues values;
  std::vector<std::string> notifyMode;
  std::ostringstream out;
  std::istringstream in;
  console::Console console{out, in};
  testkit::FakeClock clock;
  testkit::FakeTransport http;
  platform::Endpoints endpoints;
  sys::Random random{20261215};
  records::ProgressRecord record{settings, values, console};
  records::RecordFiles files{settings, values, console};
  push::ServiceAddresses pushServices;
  push::SettingLookup pushSettings = settings::channelSettings(settings);
  push::Pushes pushes{{pushSettings, pushServices, http, console, clock}, notifyMode};
  run::MakerAddresses maker{{"https://maker.example/notice.json"}, {"https://maker.example/shopid.txt"}};
  platform::PlatformClient client{http, endpoints, random, 1772352000000};
  run::RunContext context{settings, values, console, clock, http, client, record, files, pushes, maker};

  // Forgets the console output and the clock's sleeps between inputs, and
  // now and then the record files, so that none grows without end.
  void reset() {
    clock.forget();
    out.str("");
    out.clear();
    in.clear();
    if (++inputs % 256 == 0) {
      std::filesystem::remove_all(folder / "log");
      std::filesystem::create_directories(folder / "log");
    }
  }
  unsigned inputs = 0;
};

inline World& world() {
  static World* shared = new World;  // never destroyed: the fuzzer ends the process
  return *shared;
}

inline std::string_view bytesOf(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace morvane::fuzz
