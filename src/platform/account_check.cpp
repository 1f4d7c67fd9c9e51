#include "platform/account_check.h"

#include <re2/re2.h>

#include "platform/header_profiles.h"
#include "platform/jsonp.h"
#include "text/json.h"
#include "text/percent.h"
#include "text/printable.h"

namespace morvane::platform {

using text::displayText;
using text::Json;
using text::memberAt;
using text::parseJson;
namespace {

RE2::Options segmentOptions() {
  RE2::Options options;
  options.set_dot_nl(true);
  options.set_case_sensitive(false);
  return options;
}

}  // namespace

std::vector<std::string> cutCookieSegments(std::string_view cookieText) {
  static const RE2 rule("(pt_key=.*?pt_pin=.*?;)", segmentOptions());
  std::vector<std::string> segments;
  re2::StringPiece rest(cookieText.data(), cookieText.size());
  std::string segment;
  while (RE2::FindAndConsume(&rest, rule, &segment)) segments.push_back(segment);
  return segments;
}

std::optional<std::string> pinOf(std::string_view segment) {
  static const RE2 rule("pt_pin=(.*?);");
  std::string pin;
  if (!RE2::PartialMatch(segment, rule, &pin)) return std::nullopt;
  return text::percentDecodeUtf8(pin);
}

UserInfo getUserInfo(const PlatformClient& client, const std::string& ck) {
  const net::HttpResult result =
      platformGet(client,
                  "https://" + client.endpoints.userInfoHost +
                      "/user_new/info/GetJDUserInfoUnion?orgFlag=JD_PinGou_New&callSource=mainorder&channel=4"
                      "&isHomewhite=0&sceneval=2&sceneval=2&callback=GetJDUserInfoUnion",
                  userInfoHeaders(client.endpoints, ck));

  UserInfo info;
  if (!result.response) {
    info.failure = result.error;
    return info;
  }
  if (const auto json = cutUserInfoJson(result.response->body)) {
    if (const auto answer = parseJson(*json)) {
      const Json* name = memberAt(*answer, {"data", "userInfo", "baseInfo", "nickname"});
      if (name != nullptr && name->is_string()) info.nickname = text::printable(name->get<std::string>());
    }
  }
  return info;
}

}  // namespace morvane::platform
