/*
 * Chooses the addresses for the notice and the shop list: the environment's list when it has
 * entries, otherwise the built-in one. The two are independent, so overriding one leaves the other
 * built in.
 */
#include "run/maker_addresses.h"

#include <span>

#include "text/base64.h"
#include "text/lines.h"

namespace morvane::run {
namespace {

// Override and built-in addresses are never mixed: one override entry is enough to drop the whole
// built-in list.
std::vector<std::string> addresses(const std::vector<std::string>& override, std::span<const char* const> builtIn) {
  if (!override.empty()) return override;
  std::vector<std::string> decoded;
  // An entry that does not decode stays in the list as an empty string, and the order is kept.
  for (const char* address : builtIn) decoded.push_back(text::decodeBase64(address).value_or(""));
  return decoded;
}

}  // namespace

std::vector<std::string> MakerAddresses::notice() const { return addresses(noticeOverride, kNoticeAddressesBase64); }

std::vector<std::string> MakerAddresses::shopList() const {
  return addresses(shopListOverride, kShopListAddressesBase64);
}

MakerAddresses makerAddressesFromEnvironment(const sys::EnvironmentLookup& lookup) {
  MakerAddresses addresses;
  std::string notice;
  std::string shopList;
  sys::overrideFromEnvironment(lookup, "MORVANE_NOTICE_URL", notice);
  sys::overrideFromEnvironment(lookup, "MORVANE_SHOPLIST_URL", shopList);
  // Each may name several addresses (a user's own mirrors), separated by
  // blanks or commas, tried in order.
  addresses.noticeOverride = text::listItems(notice, " \t,");
  addresses.shopListOverride = text::listItems(shopList, " \t,");
  return addresses;
}

}  // namespace morvane::run
