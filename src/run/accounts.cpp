#include "run/accounts.h"

#include <map>
#include <optional>
#include <set>
#include <string>

#include "console/exit_request.h"
#include "platform/account_check.h"

namespace morvane::run {

namespace {

constexpr char kFormatError[] = "cookie 格式错误！...本次操作已退出";

// The progress record's own keys, which no pin may take.
const std::set<std::string, std::less<>> kRecordKeys = {"allShopidNum", "allUserCount", "currUser1",
                                                        "currUser2",    "t1_startNum",  "t2_startNum"};

// The account's nickname, or nullopt (reported and pushed) when the account
// has expired or the check failed.
std::optional<std::string> checkAccount(RunContext& context, const std::string& ck, const std::string& pinName,
                                        int userNum) {
  platform::UserInfo info = platform::getUserInfo(context.platform, ck);
  if (!info.failure.empty()) {
    // Said apart from the expiry line, so that a network fault is not
    // mistaken for an expired login.
    context.console.print("账号" + std::to_string(userNum) + " 检查失败：" + info.failure);
  }
  if (!info.nickname) {
    const std::string text = "账号" + std::to_string(userNum) + "【" + pinName + "】Cookie 已失效！请重新获取。";
    context.console.message(text);
    context.pushes.send(kExpiredTitle, text);
  }
  return std::move(info.nickname);
}

}  // namespace

std::vector<platform::Account> iscookie(RunContext& context) {
  const std::string cookieText = context.settings.JD_COOKIE.value_or("");
  if (cookieText.find("pt_key=") == std::string::npos || cookieText.find("pt_pin=") == std::string::npos) {
    context.console.message(kFormatError);
    console::exitCodeFun(console::ExitCause::NoCookieSegment);
  }
  const std::vector<std::string> segments = platform::cutCookieSegments(cookieText);
  if (segments.empty()) {
    context.console.message(kFormatError);
    console::exitCodeFun(console::ExitCause::NoCookieSegment);
  }
  context.console.message("您已配置" + std::to_string(segments.size()) + "个账号");

  std::vector<std::optional<std::string>> pins;
  std::set<std::string> allPins;
  for (const std::string& segment : segments) {
    pins.push_back(platform::pinOf(segment));
    if (pins.back()) allPins.insert(*pins.back());
  }

  std::vector<platform::Account> accounts;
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
    if (auto nickname = checkAccount(context, segment, *pin, userNum)) {
      accounts.push_back({segment, std::move(*nickname), *pin});
    }
  }
  if (accounts.empty()) {
    context.console.message("没有可用Cookie，已退出");
    console::exitCodeFun(console::ExitCause::NoValidAccount);
  }
  return accounts;
}

}  // namespace morvane::run
