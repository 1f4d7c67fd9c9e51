#include "platform/header_profiles.h"

#include "platform/app_identity.h"

namespace morvane::platform {
namespace {

constexpr char kAcceptEncoding[] = "gzip, deflate, br";
constexpr char kPhoneSafari[] =
    "Mozilla/5.0 (iPhone; CPU iPhone OS 14_3 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) "
    "Version/14.0 Mobile/15E148 Safari/604.1";

net::Headers appProfile(const Endpoints& endpoints, const std::string& cookie, const std::string& userAgent) {
  return {{"Cookie", cookie},
          {"Accept", "*/*"},
          {"Connection", "close"},
          {"Referer", "https://" + endpoints.memberSite + "/shopcard/?"},
          {"Accept-Encoding", kAcceptEncoding},
          {"Host", endpoints.apiHost},
          {"User-Agent", userAgent},
          {"Accept-Language", "zh-cn"}};
}

}  // namespace

std::string appUserAgent() {
  return std::string("jdapp;iPhone;9.4.8;14.3;") + kDeviceId + ";network/wifi;ADID/" + kAdvertisingId +
         ";supportApplePay/0;hasUPPay/0;hasOCPay/0;model/iPhone13,4;addressid/;supportBestPay/0;"
         "appBuild/167629;jdSupportDarkMode/0;Mozilla/5.0 (iPhone; CPU iPhone OS 14_3 like Mac OS X) "
         "AppleWebKit/605.1.15 (KHTML, like Gecko) Mobile/15E148;supportJDSHWK/1";
}

std::optional<net::Headers> setHeaders(const Endpoints& endpoints, const std::string& cookie, std::string_view intype) {
  if (intype == "mall") {
    return net::Headers{{"Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"},
                        {"Host", endpoints.shopSite},
                        {"User-Agent",
                         "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_6) AppleWebKit/605.1.15 (KHTML, like Gecko) "
                         "Version/14.0.2 Safari/605.1.15"},
                        {"Accept-Language", "zh-cn"},
                        {"Accept-Encoding", kAcceptEncoding},
                        {"Connection", "close"}};
  }
  if (intype == "JDApp") return appProfile(endpoints, cookie, appUserAgent());
  if (intype == "mh5") return appProfile(endpoints, cookie, kPhoneSafari);
  return std::nullopt;
}

net::Headers userInfoHeaders(const Endpoints& endpoints, const std::string& cookie) {
  return {{"Cookie", cookie},
          {"Accept", "*/*"},
          {"Connection", "close"},
          {"Referer", "https://" + endpoints.homeSite + "/myJd/home.action"},
          {"Accept-Encoding", kAcceptEncoding},
          {"Host", endpoints.userInfoHost},
          {"User-Agent",
           "Mozilla/5.0 (iPhone; CPU iPhone OS 14_3 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like Gecko) "
           "Version/14.0.2 Mobile/15E148 Safari/604.1"},
          {"Accept-Language", "zh-cn"}};
}

}  // namespace morvane::platform
