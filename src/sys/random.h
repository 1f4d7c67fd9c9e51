// The run's one random generator: seeded from the system, or with a fixed
// seed in tests. Safe from any thread.
#pragma once

#include <cstdint>
#include <mutex>
#include <random>
#include <string>
#include <string_view>

namespace morvane::sys {

class Random {
 public:
  Random();
  explicit Random(std::uint64_t seed);

  // A whole number from low to high, both included.
  int uniform(int low, int high);
  // `count` characters of `population` taken at different positions, in the
  // order drawn (no position is drawn twice).
  std::string sample(std::string_view population, std::size_t count);

 private:
  std::mutex mutex_;
  std::mt19937_64 engine_;  // guarded by mutex_
};

}  // namespace morvane::sys
