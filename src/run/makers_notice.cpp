#include "run/makers_notice.h"

#include "console/exit_request.h"
#include "sys/signals.h"
#include "text/json.h"
#include "text/printable.h"

namespace morvane::run {
namespace {

constexpr double kNoticeTimeoutSeconds = 60;
constexpr double kFailureSeconds = 10;
constexpr double kStopSeconds = 300;
constexpr char kUnavailable[] = "该内容无法显示";

[[noreturn]] void noticeFailed(RunContext& context) {
  context.console.message("请检查您的环境/版本是否正常！");
  console::exitAfter(console::ExitCode::MakerStopped, kFailureSeconds);
}

// A text of the notice as it may be shown: its line breaks and tabs stay,
// other control characters do not reach the console or a push.
std::optional<std::string> noticeText(const text::Json& notice, const char* name) {
  const auto member = text::textMember(notice, name);
  if (!member) return std::nullopt;
  return text::printable(*member, text::Layout::Keep);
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
  const auto notice = text ? text::parseJson(*text) : std::nullopt;
  if (!notice || !notice->is_object()) noticeFailed(context);
  const auto isEnable = text::numberMember(*notice, "isEnable");
  const auto version = noticeText(*notice, "version");
  const auto info = noticeText(*notice, "info");
  const auto readme1 = noticeText(*notice, "readme1");
  const auto readme2 = noticeText(*notice, "readme2");
  const auto readme3 = noticeText(*notice, "readme3");
  const auto m = noticeText(*notice, "m");
  const auto footer = noticeText(*notice, "footer");
  const auto s = text::numberMember(*notice, "s");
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
    context.pushes.setFooter(*footer);
    return;
  }
  context.console.print(*m);
  if (context.clock.sleepInterruptibly(kStopSeconds) == console::SleepOutcome::Interrupted) noticeFailed(context);
  console::exitAfter(console::ExitCode::MakerStopped, 0);
}

ShopList getRemoteShopid(RunContext& context) {
  auto text = gettext(context, context.maker.shopList());
  if (!text) {
    context.console.print("无法从远程获取shopid");
    console::exitCodeFun(console::ExitCode::NoRemoteShopList);
  }
  ShopList list = ShopList::fromLineFeeds(std::move(*text));
  reportBlankedEntries(context, "远程 shopid 列表", list.blankUnusableEntries());
  return list;
}

}  // namespace morvane::run
