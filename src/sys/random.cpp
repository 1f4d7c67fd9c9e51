/*
 * Draws numbers and character samples from one engine, holding the mutex for the whole draw
 * because each draw changes the engine's state.
 */
#include "sys/random.h"

#include <vector>

namespace morvane::sys {

Random::Random() {
  std::random_device device;
  std::seed_seq seed{device(), device(), device(), device()};
  engine_.seed(seed);
}

Random::Random(std::uint64_t seed) : engine_(seed) {}

// `low` must not exceed `high`; the distribution is undefined otherwise.
int Random::uniform(int low, int high) {
  std::lock_guard lock(mutex_);
  return std::uniform_int_distribution<int>(low, high)(engine_);
}

std::string Random::sample(std::string_view population, std::size_t count) {
  std::lock_guard lock(mutex_);
  std::string pool(population);
  std::string drawn;
  // A `count` above the population's size yields the whole population, shuffled.
  for (std::size_t i = 0; i < count && i < pool.size(); ++i) {
    // A partial Fisher-Yates shuffle: position i takes one of the rest.
    std::uniform_int_distribution<std::size_t> pick(i, pool.size() - 1);
    std::swap(pool[i], pool[pick(engine_)]);
    drawn += pool[i];
  }
  return drawn;
}

}  // namespace morvane::sys
