// Where the maker publishes the notice and the shop list: each at the code
// host's raw-file address, then through a public mirror of the repository
// (the raw-file host is often unreachable where most users are). The
// built-in addresses are stored as Base64 text of the full address and
// decoded just before a request; MORVANE_NOTICE_URL and MORVANE_SHOPLIST_URL
// each replace a whole list with theirs (addresses separated by blanks or
// commas).
#pragma once

#include <string>
#include <vector>

#include "sys/environment.h"

namespace morvane::run {

// The project's publish/ folder, in the order they are tried.
inline constexpr const char* kNoticeAddressesBase64[] = {
    "aHR0cHM6Ly9yYXcuZ2l0aHVidXNlcmNvbnRlbnQuY29tL21vcnZhbmUvbW9ydmFuZS9tYWluL3B1Ymxpc2gvbm90aWNlLmpzb24=",
    "aHR0cHM6Ly9jZG4uanNkZWxpdnIubmV0L2doL21vcnZhbmUvbW9ydmFuZUBtYWluL3B1Ymxpc2gvbm90aWNlLmpzb24=",
};
inline constexpr const char* kShopListAddressesBase64[] = {
    "aHR0cHM6Ly9yYXcuZ2l0aHVidXNlcmNvbnRlbnQuY29tL21vcnZhbmUvbW9ydmFuZS9tYWluL3B1Ymxpc2gvc2hvcGlkLnR4dA==",
    "aHR0cHM6Ly9jZG4uanNkZWxpdnIubmV0L2doL21vcnZhbmUvbW9ydmFuZUBtYWluL3B1Ymxpc2gvc2hvcGlkLnR4dA==",
};

struct MakerAddresses {
  // MORVANE_NOTICE_URL and MORVANE_SHOPLIST_URL (tests give lists); empty:
  // the built-in addresses.
  std::vector<std::string> noticeOverride;
  std::vector<std::string> shopListOverride;

  std::vector<std::string> notice() const;
  std::vector<std::string> shopList() const;
};

MakerAddresses makerAddressesFromEnvironment(const sys::EnvironmentLookup& lookup);

}  // namespace morvane::run
