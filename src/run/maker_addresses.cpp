#include "run/maker_addresses.h"

#include "text/base64.h"

namespace morvane::run {

std::string MakerAddresses::notice() const {
  return noticeOverride.empty() ? text::decodeBase64(kNoticeAddressBase64).value_or("") : noticeOverride;
}

std::string MakerAddresses::shopList() const {
  return shopListOverride.empty() ? text::decodeBase64(kShopListAddressBase64).value_or("") : shopListOverride;
}

MakerAddresses makerAddressesFromEnvironment(
    const std::function<std::optional<std::string>(const std::string&)>& lookup) {
  MakerAddresses addresses;
  addresses.noticeOverride = lookup("MORVANE_NOTICE_URL").value_or("");
  addresses.shopListOverride = lookup("MORVANE_SHOPLIST_URL").value_or("");
  return addresses;
}

}  // namespace morvane::run
