#include "platform/account_check.h"

#include <re2/re2.h>

#include <map>
#include <set>

#include "console/exit_request.h"
#include "platform/header_profiles.h"
#include "platform/jsonp.h"
#include "push/dispatch.h"
#include "text/json.h"
#include "text/percent.h"
#include "text/printable.h"

namespace morvane::platform {

using text::displayText;
using text::Json;
using text::memberAt;
using text::parseJson;
namespace {

constexpr char kFormatError[] = "cookie 格式错误！...本次操作已退出";
constexpr char kExpiredTitle[] = "【Morvane】Cookie 已失效！";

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

std::optional<std::string> getUserInfo(run::RunContext& context, const std::string& ck, const std::string& pinName,
                                       int userNum) {
  net::HttpRequest request;
  request.url = "https://" + context.endpoints.userInfoHost +
                "/user_new/info/GetJDUserInfoUnion?orgFlag=JD_PinGou_New&callSource=mainorder&channel=4"
                "&isHomewhite=0&sceneval=2&sceneval=2&callback=GetJDUserInfoUnion";
  request.headers = userInfoHeaders(context.endpoints, ck);
  request.timeoutSeconds = kPlatformTimeoutSeconds;
  const net::HttpResult result = context.http.send(request);

  std::optional<std::string> nickname;
  if (!result.response) {
    // Said apart from the expiry line, so that a network fault is not
    // mistaken for an expired login.
    context.console.print("账号" + std::to_string(userNum) + " 检查失败：" + result.error);
  } else {
    if (const auto json = cutUserInfoJson(result.response->body)) {
      if (const auto answer = parseJson(*json)) {
        const Json* name = memberAt(*answer, {"data", "userInfo", "baseInfo", "nickname"});
        if (name != nullptr && name->is_string()) nickname = text::printable(name->get<std::string>());
      }
    }
  }
  if (!nickname) {
    const std::string text = "账号" + std::to_string(userNum) + "【" + pinName + "】Cookie 已失效！请重新获取。";
    context.console.message(text);
    context.pushes.send(kExpiredTitle, text);
  }
  return nickname;
}

// The progress record's own keys, which no pin may take.
const std::set<std::string, std::less<>> kRecordKeys = {"allShopidNum", "allUserCount", "currUser1",
                                                        "currUser2",    "t1_startNum",  "t2_startNum"};

std::vector<Account> iscookie(run::RunContext& context) {
  const std::string cookieText = context.settings.JD_COOKIE.value_or("");
  if (cookieText.find("pt_key=") == std::string::npos || cookieText.find("pt_pin=") == std::string::npos) {
    context.console.message(kFormatError);
    console::exitCodeFun(console::ExitCode::NoCookieSegment);
  }
  const std::vector<std::string> segments = cutCookieSegments(cookieText);
  if (segments.empty()) {
    context.console.message(kFormatError);
    console::exitCodeFun(console::ExitCode::NoCookieSegment);
  }
  context.console.message("您已配置" + std::to_string(segments.size()) + "个账号");

  std::vector<std::optional<std::string>> pins;
  std::set<std::string> allPins;
  for (const std::string& segment : segments) {
    pins.push_back(pinOf(segment));
    if (pins.back()) allPins.insert(*pins.back());
  }

  std::vector<Account> accounts;
  std::map<std::string, int> seen;  // pin → the account number that has it
  int userNum = 0;
  for (const std::string& segment : segments) {
    const std::optional<std::string>& pin = pins[static_cast<std::size_t>(userNum)];
    ++userNum;
    const std::string number = "账号" + std::to_string(userNum);
    if (!pin) {
      // The segment rule ignores case and crosses lines; the pin rule does
      // neither, so such a segment has no readable pin.
      context.console.message(number + " 的 Cookie 中读不到 pt_pin，已跳过");
      continue;
    }
    // The same account twice would be joined and counted twice.
    if (const auto [first, added] = seen.emplace(*pin, userNum); !added) {
      context.console.message(number + "【" + *pin + "】与账号" + std::to_string(first->second) + "是同一账号，已跳过");
      continue;
    }
    // The pin names the account's entries in the progress record; one that
    // names another entry would mix or overwrite it.
    if (kRecordKeys.contains(*pin) || (pin->ends_with("_ok") && allPins.contains(pin->substr(0, pin->size() - 3)))) {
      context.console.message(number + "【" + *pin + "】的 pt_pin 与进度记录中的其他条目同名，无法记录，已跳过");
      continue;
    }
    if (auto nickname = getUserInfo(context, segment, *pin, userNum)) {
      accounts.push_back({segment, std::move(*nickname), *pin});
    }
  }
  if (accounts.empty()) {
    context.console.message("没有可用Cookie，已退出");
    console::exitCodeFun(console::ExitCode::NoValidAccount);
  }
  return accounts;
}

}  // namespace morvane::platform
