#include "run/makers_notice.h"

#include "console/exit_request.h"
#include "platform/json_reading.h"
#include "sys/signals.h"
#include "text/printable.h"

namespace morvane::run {
namespace {

constexpr double kNoticeTimeoutSeconds = 60;
constexpr double kFailureSeconds = 10;
constexpr double kStopSeconds = 300;
constexpr char kUnavailable[] = "该内容无法显示";

[[noreturn]] void noticeFailed(RunContext& context) {
  context.console.message("请检查您的环境/版本是否正常！");
  console::exitAfter(kNoticeStopExitCode, kFailureSeconds);
}

// A text of the notice as it may be shown: its line breaks and tabs stay,
// other control characters do not reach the console or a push.
std::optional<std::string> textMember(const platform::Json& notice, const char* name) {
  const platform::Json* member = platform::memberAt(notice, {name});
  if (member == nullptr || !member->is_string()) return std::nullopt;
  return text::printable(member->get<std::string>(), text::Layout::Keep);
}

std::optional<double> numberMember(const platform::Json& notice, const char* name) {
  const platform::Json* member = platform::memberAt(notice, {name});
  if (member == nullptr || !member->is_number()) return std::nullopt;
  return member->get<double>();
}

}  // namespace

std::optional<std::string> gettext(RunContext& context, const std::string& address) {
  net::HttpRequest request;
  request.url = address;
  request.timeoutSeconds = kNoticeTimeoutSeconds;
  // Inside the notice's waiting point an interrupt ends the fetch at once
  // (elsewhere it has already ended the process).
  request.cancelled = sys::interruptPending;
  std::optional<std::string> text;
  for (int fetch = 0; fetch < kMaxNoticeFetches && !sys::interruptPending(); ++fetch) {
    net::HttpResult result = context.http.send(request);
    if (!result.response) {
      context.console.print(result.error);
      return std::nullopt;
    }
    text = std::move(result.response->body);
    if (text->find(kUnavailable) == std::string::npos) break;
  }
  return text;
}

void isUpdate(RunContext& context) {
  std::optional<std::string> text;
  {
    const sys::WaitingPoint waiting;  // an interrupt during the fetch is a failure
    text = gettext(context, context.maker.notice());
    if (sys::interruptPending()) noticeFailed(context);
  }
  const auto notice = text ? platform::parseJson(*text) : std::nullopt;
  if (!notice || !notice->is_object()) noticeFailed(context);
  const auto isEnable = numberMember(*notice, "isEnable");
  const auto version = textMember(*notice, "version");
  const auto info = textMember(*notice, "info");
  const auto readme1 = textMember(*notice, "readme1");
  const auto readme2 = textMember(*notice, "readme2");
  const auto readme3 = textMember(*notice, "readme3");
  const auto m = textMember(*notice, "m");
  const auto footer = textMember(*notice, "footer");
  const auto s = numberMember(*notice, "s");
  if (!isEnable || !version || !info || !readme1 || !readme2 || !readme3 || !m || !footer || !s) {
    noticeFailed(context);
  }

  if (*isEnable > 50 && *isEnable < 150) {
    if (*version != context.values.version) {
      context.console.print("\n当前最新版本：【" + *version + "】\n\n" + *info + "\n");
    }
    context.console.message(*readme1 + *readme2 + *readme3);
    if (*s < 0) noticeFailed(context);
    if (context.clock.sleepInterruptibly(*s) == console::SleepOutcome::Interrupted) noticeFailed(context);
    context.footer = *footer;
    return;
  }
  context.console.print(*m);
  if (context.clock.sleepInterruptibly(kStopSeconds) == console::SleepOutcome::Interrupted) noticeFailed(context);
  console::exitAfter(kNoticeStopExitCode, 0);
}

ShopList getRemoteShopid(RunContext& context) {
  auto text = gettext(context, context.maker.shopList());
  if (!text) {
    context.console.print("无法从远程获取shopid");
    console::exitCodeFun(kNoShopListExitCode);
  }
  ShopList list = ShopList::fromLineFeeds(std::move(*text));
  reportBlankedEntries(context, "远程 shopid 列表", list.blankUnusableEntries());
  return list;
}

}  // namespace morvane::run
