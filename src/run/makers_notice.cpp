#include "run/makers_notice.h"

#include <functional>

#include "console/exit_request.h"
#include "sys/signals.h"
#include "text/decimal.h"
#include "text/json.h"
#include "text/lines.h"
#include "text/printable.h"
#include "text/utf8.h"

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

// Far above any real text of the notice: the footer goes into every push,
// and a longer one would split each into many parts.
constexpr std::size_t kMaxNoticeCharacters = 4096;

// A text of the notice as it may be shown: at most kMaxNoticeCharacters (a
// longer one is cut, saying so), its line breaks and tabs kept, other
// control characters kept from the console and the pushes.
std::optional<std::string> noticeText(RunContext& context, const text::Json& notice, const char* name) {
  auto member = text::textMember(notice, name);
  if (!member) return std::nullopt;
  if (text::countCodePoints(*member) > kMaxNoticeCharacters) {
    member = std::string(text::firstCharacters(*member, kMaxNoticeCharacters));
    context.console.print("公告的 " + std::string(name) + " 超过 " + std::to_string(kMaxNoticeCharacters) +
                          " 个字符，只取前 " + std::to_string(kMaxNoticeCharacters) + " 个");
  }
  return text::printable(*member, text::Layout::Keep);
}

}  // namespace

namespace {

// The last answer of up to kMaxNoticeFetches fetches of `address` (fetched
// again while it says "该内容无法显示"); nullopt (its failure printed) when a
// request fails.
std::optional<net::HttpResponse> fetchRepeatedly(RunContext& context, const std::string& address) {
  net::HttpRequest request;
  request.redirects = net::Redirects::AnyHttps;
  request.url = address;
  request.timeoutSeconds = kNoticeTimeoutSeconds;
  // Inside the notice's waiting point an interrupt ends the fetch at once
  // (elsewhere it has already ended the process).
  request.cancelled = sys::interruptPending;
  std::optional<net::HttpResponse> answer;
  for (int fetch = 0; fetch < kMaxNoticeFetches && !sys::interruptPending(); ++fetch) {
    net::HttpResult result = context.http.send(request);
    if (!result.response) {
      context.console.print(result.error);
      return std::nullopt;
    }
    answer = std::move(result.response);
    if (answer->body.find(kUnavailable) == std::string::npos) break;
  }
  return answer;
}

// The text of the first address that answers with a success status and a
// text that is not "该内容无法显示" and that `readable` takes for the
// document (a block page or a rate-limit answer is not), named in a line
// ("<what>来自 …"); when none does, what the last address gave (nullopt
// when its request failed).
std::optional<std::string> fetchFromMaker(RunContext& context, const std::vector<std::string>& addresses,
                                          const std::string& what,
                                          const std::function<bool(const std::string&)>& readable) {
  std::optional<std::string> last;
  for (const std::string& address : addresses) {
    auto answer = fetchRepeatedly(context, address);
    if (sys::interruptPending()) return std::nullopt;
    if (!answer) {
      last.reset();
      continue;
    }
    const bool usable = answer->status >= 200 && answer->status < 300 &&
                        answer->body.find(kUnavailable) == std::string::npos && readable(answer->body);
    last = std::move(answer->body);
    if (usable) {
      context.console.print(what + "来自 " + net::shownAddress(address));
      return last;
    }
  }
  return last;
}

// The notice is a JSON object that says whether runs may go on (a service's
// own JSON, such as a rate-limit answer, does not).
bool readsAsNotice(const std::string& body) {
  const auto notice = text::parseJson(body);
  return notice && notice->is_object() && text::numberMember(*notice, "isEnable");
}

// Every line that is not blank is a shop id: digits, maybe with blanks or a
// carriage return around them (an empty list reads, and walks nothing).
bool readsAsShopList(const std::string& body) {
  for (const std::string_view line : text::splitLines(body)) {
    const std::string_view entry = text::trimBlanks(line);
    if (entry.find_first_not_of("0123456789") != std::string_view::npos) return false;
  }
  return true;
}

}  // namespace

void isUpdate(RunContext& context) {
  std::optional<std::string> text;
  {
    const sys::WaitingPoint waiting;  // an interrupt during the fetch is a failure
    text = fetchFromMaker(context, context.maker.notice(), "公告", readsAsNotice);
    if (sys::interruptPending()) noticeFailed(context);
  }
  const auto notice = text ? text::parseJson(*text) : std::nullopt;
  if (!notice || !notice->is_object()) noticeFailed(context);
  const auto isEnable = text::numberMember(*notice, "isEnable");
  const auto version = noticeText(context, *notice, "version");
  const auto info = noticeText(context, *notice, "info");
  const auto readme1 = noticeText(context, *notice, "readme1");
  const auto readme2 = noticeText(context, *notice, "readme2");
  const auto readme3 = noticeText(context, *notice, "readme3");
  const auto m = noticeText(context, *notice, "m");
  const auto footer = noticeText(context, *notice, "footer");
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
  auto text = fetchFromMaker(context, context.maker.shopList(), "远程 shopid 列表", readsAsShopList);
  if (!text) {
    context.console.print("无法从远程获取shopid");
    console::exitCodeFun(console::ExitCode::NoRemoteShopList);
  }
  ShopList list = ShopList::fromLineFeeds(std::move(*text));
  reportBlankedEntries(context, "远程 shopid 列表", list.blankUnusableEntries());
  return list;
}

}  // namespace morvane::run
