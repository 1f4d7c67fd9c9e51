// The progress-record rewrite with a thousand accounts in it: the time of
// one join's update and rewrite of log/memory.json, as the walk makes it.
// Prints milliseconds per rewrite (the median of batches). Run it with
// no_flush_shim preloaded to see the same path without the flush to disk.
//
//   record_bench [accounts] [rewrites]
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "console/console.h"
#include "records/progress_record.h"
#include "settings/run_values.h"
#include "settings/settings.h"

int main(int argc, char** argv) {
  using namespace morvane;
  const int accounts = argc > 1 ? std::atoi(argv[1]) : 1000;
  const int rewrites = argc > 2 ? std::atoi(argv[2]) : 500;
  const auto folder = std::filesystem::temp_directory_path() / ("morvane-record-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder / "log");

  settings::Settings settings;
  settings.memory = settings::Flag::True;
  settings::RunValues values;
  values.pwd = folder.string() + "/";
  std::ostringstream out;
  std::istringstream in;
  console::Console console(out, in);
  records::ProgressRecord record(settings, values, console);

  std::vector<std::string> pins;
  for (int i = 0; i < accounts; ++i) pins.push_back("jd_" + std::to_string(1000000 + i * 7919));
  record.memoryFun(0, 1, records::RecordKind::Position, pins[0], 0, pins.size(), 1000);
  record.memoryFun(500, 2, records::RecordKind::Position, pins[1], 0, pins.size(), 1000);
  for (const std::string& pin : pins) record.memoryFun(0, 0, records::RecordKind::Join, pin, 20, 0, 0);

  // Batches of ten rewrites, each for an account drawn across the record.
  std::vector<double> batches;
  for (int done = 0; done < rewrites; done += 10) {
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < 10; ++k) {
      const std::string& pin = pins[static_cast<std::size_t>((done + k) * 389) % pins.size()];
      record.memoryFun(0, 0, records::RecordKind::Join, pin, 20, 0, 0);
    }
    const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
    batches.push_back(took.count() / 10);
  }
  std::sort(batches.begin(), batches.end());
  const auto bytes = std::filesystem::file_size(folder / "log" / "memory.json");
  std::printf("%.4f %d %ju\n", batches[batches.size() / 2], accounts, static_cast<std::uintmax_t>(bytes));
  std::filesystem::remove_all(folder);
  return out.str().empty() ? 0 : 1;
}
