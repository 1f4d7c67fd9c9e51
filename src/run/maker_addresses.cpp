#include "run/maker_addresses.h"

#include "text/base64.h"

namespace morvane::run {

std::string MakerAddresses::notice() const {
  return noticeOverride.empty() ? text::decodeBase64(kNoticeAddressBase64).value_or("") : noticeOverride;
}

std::string MakerAddresses::shopList() const {
  return shopListOverride.empty() ? text::decodeBase64(kShopListAddressBase64).value_or("") : shopListOverride;
}

MakerAddresses makerAddressesFromEnvironment(const sys::EnvironmentLookup& lookup) {
  MakerAddresses addresses;
  sys::overrideFromEnvironment(lookup, "MORVANE_NOTICE_URL", addresses.noticeOverride);
  sys::overrideFromEnvironment(lookup, "MORVANE_SHOPLIST_URL", addresses.shopListOverride);
  return addresses;
}

}  // namespace morvane::run
