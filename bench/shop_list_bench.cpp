// Reads a 1,000,000-line shopid.txt with duplicates, removes the duplicates
// in first-occurrence order and splits the list at midNum, as a run does;
// prints time and peak memory beside Python's dict.fromkeys on the same file.
//
//   build/bench/bench/shop_list_bench [lines]
//   build/bench/bench/shop_list_bench --figures   one line for walk_bench: seconds,
//                                           peak MB, Python's seconds and peak MB
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>

#include "run/shop_list.h"
#include "sys/files.h"

namespace {

// Shop ids drawn from a pool of 70% of the line count, so about a third of
// the lines repeat an earlier id. Written line by line: the pool is never
// held in memory, so the figures below are the reading's own.
void writeShopFile(const std::string& path, long lines) {
  std::ofstream out(path, std::ios::binary);
  std::mt19937_64 random(20261215);
  std::uniform_int_distribution<unsigned long long> pick(0, static_cast<unsigned long long>(lines) * 7 / 10);
  for (long i = 0; i < lines; ++i) {
    const unsigned long long k = pick(random);
    out << (1000000000ULL + (k * 2654435761ULL) % 9000000000ULL) << '\n';
  }
}

// This process's own peak (VmHWM): ru_maxrss would start from the size of
// the process that started this one.
double peakMegabytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmHWM:")) return std::atof(line.c_str() + 6) / 1024.0;
  }
  return 0;
}

constexpr char kPythonScript[] = R"(
import sys, time
start = time.perf_counter()
with open(sys.argv[1], encoding='utf-8', newline='') as f:
    lines = f.read().splitlines()
shops = list(dict.fromkeys(lines))
mid = len(shops) // 2
first, second = shops[:mid], shops[mid:]
took = time.perf_counter() - start
peak = [int(l.split()[1]) for l in open('/proc/self/status') if l.startswith('VmHWM:')][0]
print('%.3f %.1f %d' % (took, peak / 1024, len(shops)))
)";

}  // namespace

int main(int argc, char** argv) {
  const bool figures = argc > 1 && std::string(argv[1]) == "--figures";
  const long lines = argc > 1 && !figures ? std::atol(argv[1]) : 1000000;
  const auto folder = std::filesystem::temp_directory_path() / ("morvane-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "shopid.txt").string();
  writeShopFile(path, lines);
  const double baseline = peakMegabytes();

  const auto start = std::chrono::steady_clock::now();
  std::string error;
  auto bytes = morvane::sys::readFile(path, error);
  if (!bytes) {
    std::cerr << error << "\n";
    return 1;
  }
  auto list = morvane::run::ShopList::fromLines(std::move(*bytes));
  list.removeDuplicates();
  const std::size_t midNum = list.size() / 2;
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;

  const double peak = peakMegabytes();
  if (!figures) {
    std::printf("shop list: %ld lines, %zu after de-duplication, midNum %zu\n", lines, list.size(), midNum);
    std::printf("morvane : %.3f s, peak %.1f MB (process before reading: %.1f MB)\n", took.count(), peak, baseline);
  }

  std::ofstream(folder / "bench.py") << kPythonScript;
  const std::string command = "python3 " + (folder / "bench.py").string() + " " + path;
  if (FILE* python = popen(command.c_str(), "r")) {
    double seconds = 0, megabytes = 0;
    long kept = 0;
    if (std::fscanf(python, "%lf %lf %ld", &seconds, &megabytes, &kept) == 3 && figures) {
      std::printf("%.4f %.2f %.4f %.2f\n", took.count(), peak, seconds, megabytes);
    } else if (kept > 0) {
      std::printf("python  : %.3f s, peak %.1f MB (dict.fromkeys, %ld kept)\n", seconds, megabytes, kept);
      std::printf("speed-up: %.1fx\n", seconds / took.count());
    } else {
      std::printf("python  : not measured\n");
    }
    pclose(python);
  }
  std::filesystem::remove_all(folder);
  return 0;
}
