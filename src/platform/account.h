// One valid account of the run.
#pragma once

#include <string>

namespace morvane::platform {

struct Account {
  std::string cookie;    // the "pt_key=...;pt_pin=...;" segment (secret: never printed)
  std::string userName;  // nickname from the platform
  std::string pinName;   // percent-decoded pt_pin; the account's key in the progress record
};

}  // namespace morvane::platform
