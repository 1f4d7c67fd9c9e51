/*
 * Builds the callback and member strings of a platform request from the random source the caller
 * passes in, keeping no state of its own.
 */
#include "platform/random_draws.h"

#include "platform/app_identity.h"

namespace morvane::platform {
namespace {

constexpr char kDigits[] = "0123456789";
constexpr char kLettersAndDigits[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";

// Drawn apart from the digits that follow it, so the first is never 0 but may come again: 7 and
// then 4071 give 74071.
std::string leadingDigit(sys::Random& random) { return std::to_string(random.uniform(1, 9)); }

}  // namespace

std::string callbackNumber(sys::Random& random) { return leadingDigit(random) + random.sample(kDigits, 4); }

std::string callbackName(sys::Random& random, long long timestamp) {
  return "jsonp_" + std::to_string(timestamp) + "_" + callbackNumber(random);
}

std::string memberName(sys::Random& random) { return random.sample(kLettersAndDigits, 10); }

std::string memberEmail(sys::Random& random) {
  return leadingDigit(random) + random.sample(kDigits, 8) + "@" + kMailDomain;
}

}  // namespace morvane::platform
