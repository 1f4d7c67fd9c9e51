#include "push/channel_kit.h"

#include <algorithm>
#include <chrono>
#include <optional>

#include "push/service_addresses.h"
#include "text/decimal.h"
#include "text/json.h"
#include "text/printable.h"
#include "text/utf8.h"

namespace morvane::push {
namespace {

// Sends; on a transport failure prints its reason and the failure line.
std::optional<net::HttpResponse> sendOrSay(const PushContext& context, const net::HttpRequest& request) {
  net::HttpResult result = context.http.send(request);
  if (!result.response) {
    context.console.print(result.error);
    context.console.print("推送失败！");
  }
  // The result is not const, so the response can be moved out instead of copied; after a transport
  // failure it is empty, and callers return a plain failure.
  return std::move(result.response);
}

// The answer's member, or nullptr after saying that it is not there.
const text::Json* memberOrSay(const PushContext& context, const std::optional<text::Json>& answer,
                              const net::HttpResponse& response, std::string_view service, std::string_view member) {
  // The pointer reaches into the caller's answer, which must outlive it. A body that is not JSON
  // is reported like a missing member.
  const text::Json* found = answer ? text::memberAt(*answer, {member}) : nullptr;
  if (found == nullptr) {
    context.console.print(std::string(service) + " 的应答中没有 " + std::string(member) + "（HTTP " +
                          std::to_string(response.status) + "）");
    context.console.print("推送失败！");
  }
  return found;
}

}  // namespace

long long unixMilliseconds(const console::Clock& clock) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(clock.wallNow().time_since_epoch()).count();
}

std::string withoutFinalSlash(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  return url;
}

std::optional<long long> priorityOf(const std::string& value, long long fallback, long long lowest, long long highest) {
  if (text::trimBlanks(value).empty()) return fallback;
  const auto number = text::parseWholeNumber(value);
  if (!number || *number < lowest || *number > highest) return std::nullopt;
  return number;
}

bool missingSetting(const PushContext& context, std::string_view service, std::string_view setting) {
  context.console.print(std::string(service) + "的 " + std::string(setting) + " 未设置!!\n取消推送");
  return false;
}

bool addressUsable(const PushContext& context, const std::string& url, std::string_view setting, Hosting hosting) {
  if (net::isHttpsAddress(url)) return true;
  // Plain HTTP passes for a self-hosted service on a private address; for a public one it is
  // refused even there.
  if (hosting == Hosting::SelfHosted && net::isPrivateHttpAddress(url)) {
    context.console.print(std::string(setting) + " 是内网的 http:// 地址，本次推送未加密传输");
    return true;
  }
  context.console.print(hosting == Hosting::SelfHosted
                            ? std::string(setting) + " 不是 https:// 地址（http:// 只可用于内网 IP 地址），已拒绝推送"
                            : *plainAddressRefusal(url, setting));
  context.console.print("推送失败！");
  return false;
}

bool badSetting(const PushContext& context, std::string_view setting, std::string_view reason) {
  context.console.print(std::string(setting) + " " + std::string(reason));
  context.console.print("推送失败！");
  return false;
}

std::string failureReason(const net::HttpResult& result, std::string_view messageMember) {
  if (!result.response) return result.error;
  std::string reason = "HTTP " + std::to_string(result.response->status);
  const auto answer = text::parseJson(result.response->body);
  // The message is added when the body is JSON with text at that member, otherwise the status
  // stands alone: "HTTP 400，bad key" or just "HTTP 400".
  if (const auto message = answer ? text::textMember(*answer, messageMember) : std::nullopt) {
    reason += "，" + text::printable(text::firstCharacters(*message, 200));
  }
  return reason;
}

void sayWhyItFailed(const PushContext& context, std::string_view channel, const std::string& reason) {
  context.console.print(std::string(channel) + " 推送失败：" + reason);
}

bool headerSettingUsable(const PushContext& context, std::string_view setting, std::string_view value) {
  for (const char c : value) {
    // Where char is signed, a UTF-8 byte such as 0xE4 would be negative, fall below 0x20 and be
    // refused as a control character without this cast.
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && c != '\t') || byte == 0x7f)
      return badSetting(context, setting, "含有换行等控制字符，不能放入请求头");
  }
  return true;
}

Delivery refused(const net::HttpResponse& response, const std::optional<text::Json>& answer, std::string_view member,
                 std::initializer_list<long long> codes) {
  std::string why = "HTTP " + std::to_string(response.status);
  bool tooFast = response.status == 429 || (response.status == 503 && response.retryAfter);
  if (const text::Json* code = answer && !member.empty() ? text::memberAt(*answer, {member}) : nullptr) {
    if (code->is_number_integer() && std::find(codes.begin(), codes.end(), code->get<long long>()) != codes.end()) {
      tooFast = true;
      why += "，" + std::string(member) + " " + code->dump();
    }
  }
  if (!tooFast) return false;
  std::optional<double> wait = response.retryAfter;
  if (const text::Json* after = answer ? text::memberAt(*answer, {"parameters", "retry_after"}) : nullptr) {
    if (after->is_number() && after->get<double>() >= 0) wait = after->get<double>();
  }
  return Delivery::tooFastFor(wait, why);
}

Delivery acceptedWhenCodeIs(const PushContext& context, const net::HttpRequest& request, std::string_view service,
                            std::string_view member, long long success, std::initializer_list<long long> tooFastCodes) {
  const auto response = sendOrSay(context, request);
  if (!response) return false;
  const auto answer = text::parseJson(response->body);
  const text::Json* code = answer ? text::memberAt(*answer, {member}) : nullptr;
  if (code != nullptr && code->is_number_integer() && code->get<long long>() == success) {
    context.console.print("推送成功！");
    return true;
  }
  if (Delivery tooFast = refused(*response, answer, member, tooFastCodes); tooFast.tooFast) return tooFast;
  if (memberOrSay(context, answer, *response, service, member) == nullptr) return false;
  context.console.print("推送失败！" + std::string(service) + " 的 " + std::string(member) + " 为 " + code->dump());
  return false;
}

Delivery acceptedWhenAnswerHas(const PushContext& context, const net::HttpRequest& request, std::string_view service,
                               std::string_view member) {
  const auto response = sendOrSay(context, request);
  if (!response) return false;
  const auto answer = text::parseJson(response->body);
  if (answer && text::memberAt(*answer, {member}) != nullptr) {
    context.console.print("推送成功！");
    return true;
  }
  if (Delivery tooFast = refused(*response, answer); tooFast.tooFast) return tooFast;
  memberOrSay(context, answer, *response, service, member);
  return false;
}

Delivery acceptedWhenStatusIsSuccess(const PushContext& context, const net::HttpRequest& request,
                                     std::string_view service) {
  const auto response = sendOrSay(context, request);
  if (!response) return false;
  if (response->status >= 200 && response->status < 300) {
    context.console.print("推送成功！");
    return true;
  }
  if (Delivery tooFast = refused(*response, text::parseJson(response->body)); tooFast.tooFast) return tooFast;
  context.console.print("推送失败！" + std::string(service) + " 应答 HTTP " + std::to_string(response->status));
  return false;
}

Delivery acceptedWhenMemberIsTrue(const PushContext& context, const net::HttpRequest& request, std::string_view service,
                                  std::string_view member) {
  const auto response = sendOrSay(context, request);
  if (!response) return false;
  const auto answer = text::parseJson(response->body);
  const text::Json* value = answer ? text::memberAt(*answer, {member}) : nullptr;
  if (value != nullptr && value->is_boolean() && value->get<bool>()) {
    context.console.print("推送成功！");
    return true;
  }
  if (Delivery tooFast = refused(*response, answer); tooFast.tooFast) return tooFast;
  if (memberOrSay(context, answer, *response, service, member) == nullptr) return false;
  context.console.print("推送失败！" + std::string(service) + " 的 " + std::string(member) + " 为 " + value->dump() +
                        "（HTTP " + std::to_string(response->status) + "）");
  return false;
}

Delivery acceptedWhenAnswerIs(const PushContext& context, const net::HttpRequest& request, std::string_view service,
                              std::string_view expected) {
  const auto response = sendOrSay(context, request);
  if (!response) return false;
  if (response->status >= 200 && response->status < 300 && text::trimBlanks(response->body) == expected) {
    context.console.print("推送成功！");
    return true;
  }
  if (Delivery tooFast = refused(*response, text::parseJson(response->body)); tooFast.tooFast) return tooFast;
  context.console.print("推送失败！" + std::string(service) + " 应答 HTTP " + std::to_string(response->status) + "：" +
                        std::string(text::firstCharacters(text::printable(response->body), 100)));
  return false;
}

}  // namespace morvane::push
