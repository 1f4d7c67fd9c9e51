// The values drawn at random for each platform request.
#pragma once

#include <string>

#include "sys/random.h"

namespace morvane::platform {

// One digit 1-9, then four different digits.
std::string callbackNumber(sys::Random& random);
// "jsonp_" + timestamp + "_" + a fresh callback number.
std::string callbackName(sys::Random& random, long long timestamp);
// Ten different letters and digits.
std::string memberName(sys::Random& random);
// One digit 1-9, eight different digits, "@" and the mail domain.
std::string memberEmail(sys::Random& random);

}  // namespace morvane::platform
