// What the channels share: the line for a setting that is missing, the
// check of an address before anything is sent to it, and the reading of a
// service's answer. Each prints its outcome as the first four channels do
// ("推送成功！" / "推送失败！…") and never prints a request's address,
// headers or body, where tokens and keys travel. Main thread.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "push/channel.h"
#include "text/json.h"

namespace morvane::push {

// The wall clock in milliseconds since 1970, as signatures date a request.
long long unixMilliseconds(const console::Clock& clock);

// The user's address without the final "/" people often leave on it.
std::string withoutFinalSlash(std::string url);

// An integer setting in [lowest, highest]; empty gives `fallback`.
std::optional<long long> priorityOf(const std::string& value, long long fallback, long long lowest, long long highest);

// "<service>的 <setting> 未设置!!" and "取消推送"; false, for the caller to return.
bool missingSetting(const PushContext& context, std::string_view service, std::string_view setting);

// Prints a refusal of an address that is neither https nor, for a
// self-hosted service, plain HTTP to a server on the user's own network;
// for such a server, says that the push travels unencrypted. True when the
// address may be used; names the setting, never its value.
enum class Hosting { Public, SelfHosted };
bool addressUsable(const PushContext& context, const std::string& url, std::string_view setting, Hosting hosting);

// A setting whose value cannot be used: names it and gives the reason.
bool badSetting(const PushContext& context, std::string_view setting, std::string_view reason);

// A setting that goes into a header: refused by its name (never its value)
// when it holds a control character, since a line break would add header
// lines of the user's text. A tab may stand in a header value.
bool headerSettingUsable(const PushContext& context, std::string_view setting, std::string_view value);

// Why a push failed, for the line that follows its failure: the
// transport's error, or the answer's status with the service's own message
// (the text member at `messageMember`, shortened and made printable).
std::string failureReason(const net::HttpResult& result, std::string_view messageMember);
// "<channel> 推送失败：<reason>", after a failure of one of the four channels of [main].
void sayWhyItFailed(const PushContext& context, std::string_view channel, const std::string& reason);

// A refused message as a delivery: "too fast" when the status is 429, a
// 503 that names when to come back (Retry-After), or a number at `member`
// of the answer read as JSON is one of `codes` (a service's own word for
// it, such as DingTalk's 130101); with the wait it names (Telegram's
// parameters.retry_after, else the Retry-After header). Otherwise a plain
// failure. A "too fast" delivery is for dispatch to say: the channel prints
// nothing more of it.
Delivery refused(const net::HttpResponse& response, const std::optional<text::Json>& answer,
                 std::string_view member = {}, std::initializer_list<long long> codes = {});

// Sends and judges the answer: by a number at `member` equal to `success`;
// by `member` being present; or by a 2xx status. A "too fast" answer
// (refused) comes back as such, with no line of its own.
Delivery acceptedWhenCodeIs(const PushContext& context, const net::HttpRequest& request, std::string_view service,
                            std::string_view member, long long success,
                            std::initializer_list<long long> tooFastCodes = {});
Delivery acceptedWhenAnswerHas(const PushContext& context, const net::HttpRequest& request, std::string_view service,
                               std::string_view member);
Delivery acceptedWhenStatusIsSuccess(const PushContext& context, const net::HttpRequest& request,
                                     std::string_view service);
// By `member` being true (Synology Chat's success, OpeniLink's ok).
Delivery acceptedWhenMemberIsTrue(const PushContext& context, const net::HttpRequest& request, std::string_view service,
                                  std::string_view member);
// By a 2xx status whose answer is that text (PushMe's "success").
Delivery acceptedWhenAnswerIs(const PushContext& context, const net::HttpRequest& request, std::string_view service,
                              std::string_view expected);

}  // namespace morvane::push
