// A run's world for fuzz targets: a private working folder, settings for a
// walk, a console that writes nowhere, a clock that never waits, and a
// transport that answers every request with the fuzzer's bytes. Built once
// per process; each input only changes what the transport answers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "console/clock.h"
#include "console/console.h"
#include "net/http_client.h"
#include "platform/endpoints.h"
#include "push/push_services.h"
#include "records/progress_record.h"
#include "records/record_files.h"
#include "run/maker_addresses.h"
#include "run/run_context.h"
#include "settings/run_values.h"
#include "settings/settings.h"
#include "sys/random.h"
#include "sys/system.h"

namespace morvane::fuzz {

class StillClock final : public console::Clock {
 public:
  std::chrono::system_clock::time_point wallNow() const override {
    return std::chrono::system_clock::time_point(std::chrono::seconds(1772352000));
  }
  std::chrono::steady_clock::time_point monotonicNow() const override { return {}; }
  void sleep(double) override {}
  console::SleepOutcome sleepInterruptibly(double) override { return console::SleepOutcome::Completed; }
};

// Answers every request with `answer`, status 200.
class CannedHttpClient final : public net::HttpClient {
 public:
  net::HttpResult send(const net::HttpRequest&) override { return {net::HttpResponse{200, answer}, ""}; }
  std::string answer;
};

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
  }

  std::filesystem::path folder;
  settings::Settings settings;
  settings::RunValues values;
  std::vector<std::string> notifyMode;
  std::ostringstream out;
  std::istringstream in;
  console::Console console{out, in};
  StillClock clock;
  CannedHttpClient http;
  platform::Endpoints endpoints;
  sys::Random random{20261215};
  records::ProgressRecord record{settings, values, console};
  records::RecordFiles files{settings, values, console};
  push::PushServices pushServices;
  push::Pushes pushes{{settings, pushServices, http, console}, notifyMode};
  run::MakerAddresses maker{"https://maker.example/notice.json", "https://maker.example/shopid.txt"};
  platform::PlatformClient client{http, endpoints, random, 1772352000000};
  run::RunContext context{settings, values, console, clock, http, client, record, files, pushes, maker};

  // Forgets the console output between inputs, and now and then the record
  // files, so that neither grows without end.
  void reset() {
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
