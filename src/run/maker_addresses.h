// Where the maker publishes the notice and the shop list. The built-in
// addresses are stored as Base64 text of the full address and decoded just
// before a request; MORVANE_NOTICE_URL and MORVANE_SHOPLIST_URL replace them.
// The program prints no address of its own; a transport failure may name the
// host.
#pragma once

#include <string>

#include "sys/environment.h"

namespace morvane::run {

// The project's publish/ folder.
inline constexpr char kNoticeAddressBase64[] =
    "aHR0cHM6Ly9yYXcuZ2l0aHVidXNlcmNvbnRlbnQuY29tL21vcnZhbmUvbW9ydmFuZS9tYWluL3B1Ymxpc2gvbm90aWNlLmpzb24=";
inline constexpr char kShopListAddressBase64[] =
    "aHR0cHM6Ly9yYXcuZ2l0aHVidXNlcmNvbnRlbnQuY29tL21vcnZhbmUvbW9ydmFuZS9tYWluL3B1Ymxpc2gvc2hvcGlkLnR4dA==";

struct MakerAddresses {
  std::string noticeOverride;    // MORVANE_NOTICE_URL; empty: the built-in address
  std::string shopListOverride;  // MORVANE_SHOPLIST_URL; empty: the built-in address

  std::string notice() const;
  std::string shopList() const;
};

MakerAddresses makerAddressesFromEnvironment(const sys::EnvironmentLookup& lookup);

}  // namespace morvane::run
