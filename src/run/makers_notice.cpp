#include "run/makers_notice.h"

#include <chrono>
#include <functional>

#include "console/clock.h"
#include "console/exit_request.h"
#include "sys/signals.h"
#include "text/decimal.h"
#include "text/json.h"
#include "text/lines.h"
#include "text/printable.h"
#include "text/utf8.h"

namespace morvane::run {
namespace {

constexpr char kUnavailable[] = "该内容无法显示";

[[noreturn]] void noticeFailed(RunContext& context) {
  context.console.message("请检查您的环境/版本是否正常！");
  console::exitCodeFun(console::ExitCause::NoticeUnreadable);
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

// Each address has this long for all its fetches, so that a slow or silent
// server holds the run up once, not once a fetch; the next address is then
// asked.
constexpr double kAddressDeadlineSeconds = 30;
// Far above any real document: a notice of a few texts, a list of shop ids.
constexpr std::size_t kMaxNoticeBytes = std::size_t{1} << 20;
constexpr std::size_t kMaxShopListBytes = std::size_t{8} << 20;

// What one address gave: the document, or why it gave none (console-ready).
struct Attempt {
  std::optional<std::string> document;
  std::string failure;
};

// Fetches `address` (again while it says "该内容无法显示", up to
// kMaxNoticeFetches times within kAddressDeadlineSeconds) and takes an
// answer that `readable` takes for the document (a block page or a
// rate-limit answer is not), whatever its status; only an empty answer
// needs a success status to count. A leading byte-order mark is dropped.
Attempt fetchFrom(RunContext& context, const std::string& address, const std::string& what, std::size_t maxBytes,
                  const std::function<bool(const std::string&)>& readable) {
  net::HttpRequest request;
  request.redirects = net::Redirects::AnyHttps;
  request.url = address;
  request.maxAnswerBytes = maxBytes;
  // Inside the notice's waiting point an interrupt ends the fetch at once
  // (elsewhere it has already ended the process).
  request.cancelled = sys::interruptPending;
  const auto deadline = context.clock.monotonicNow() + console::waitDuration(kAddressDeadlineSeconds);
  std::string unavailable;
  for (int fetch = 0; fetch < kMaxNoticeFetches; ++fetch) {
    const double left = std::chrono::duration<double>(deadline - context.clock.monotonicNow()).count();
    if (left <= 0) break;
    request.timeoutSeconds = left;
    net::HttpResult result = context.http.send(request);
    if (!result.response) return {std::nullopt, result.error};
    net::HttpResponse& answer = *result.response;
    const std::string status = "HTTP " + std::to_string(answer.status);
    if (answer.body.find(kUnavailable) != std::string::npos) {
      unavailable = status + "，" + kUnavailable;
      continue;
    }
    if (answer.body.starts_with(text::kUtf8Bom)) answer.body.erase(0, text::kUtf8Bom.size());
    const bool success = answer.status >= 200 && answer.status < 300;
    if (readable(answer.body) && (success || !text::trimBlanks(answer.body).empty())) {
      return {std::move(answer.body), ""};
    }
    std::string failure = status;
    if (success) failure.append("，应答不是").append(what);
    return {std::nullopt, failure};
  }
  if (!unavailable.empty()) return {std::nullopt, unavailable};
  return {std::nullopt, std::to_string(static_cast<int>(kAddressDeadlineSeconds)) + " 秒内没有取得应答"};
}

// The text of the first address that gives the document, named in a line
// ("<what>来自 …"); each address that gives none is named with why
// ("<what>地址 … 不可用：HTTP 404"). nullopt when none gives it, or on an
// interrupt.
std::optional<std::string> fetchFromMaker(RunContext& context, const std::vector<std::string>& addresses,
                                          const std::string& what, std::size_t maxBytes,
                                          const std::function<bool(const std::string&)>& readable) {
  for (const std::string& address : addresses) {
    Attempt attempt = fetchFrom(context, address, what, maxBytes, readable);
    if (sys::interruptPending()) {
      if (!attempt.document) context.console.print(attempt.failure);
      return std::nullopt;
    }
    if (attempt.document) {
      context.console.print(what + "来自 " + net::shownAddress(address));
      return std::move(attempt.document);
    }
    context.console.print(what + "地址 " + net::shownAddress(address) + " 不可用：" + attempt.failure);
  }
  return std::nullopt;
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
    text = fetchFromMaker(context, context.maker.notice(), "公告", kMaxNoticeBytes, readsAsNotice);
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
  const double stopSeconds = console::exitRule(console::ExitCause::NoticeStops).waitSeconds;
  if (context.clock.sleepInterruptibly(stopSeconds) == console::SleepOutcome::Interrupted) noticeFailed(context);
  console::exitCodeFun(console::ExitCause::NoticeStops);
}

ShopList getRemoteShopid(RunContext& context) {
  auto text = fetchFromMaker(context, context.maker.shopList(), "远程 shopid 列表", kMaxShopListBytes, readsAsShopList);
  if (!text) {
    context.console.print("无法从远程获取shopid");
    console::exitCodeFun(console::ExitCause::NoRemoteShopList);
  }
  ShopList list = ShopList::fromLineFeeds(std::move(*text));
  reportBlankedEntries(context, "远程 shopid 列表", list.blankUnusableEntries());
  return list;
}

}  // namespace morvane::run
