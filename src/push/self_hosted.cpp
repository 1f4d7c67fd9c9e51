// ntfy, Gotify and PushDeer: services people also run on their own servers,
// so their addresses are the user's (plain HTTP only to a server on the
// user's own network).
#include <string_view>

#include "push/channel_kit.h"
#include "push/json_body.h"
#include "text/decimal.h"
#include "text/encoded_word.h"
#include "text/percent.h"

namespace morvane::push {
namespace {

// The user's address without the final "/" people often leave on it.
std::string withoutFinalSlash(std::string url) {
  while (!url.empty() && url.back() == '/') url.pop_back();
  // All final slashes are gone, so the paths the channels append, which begin with "/", don't
  // double them. A value of slashes alone comes back empty.
  return url;
}

// An integer setting in [lowest, highest]; empty gives `fallback`.
std::optional<long long> priorityOf(const std::string& value, long long fallback, long long lowest, long long highest) {
  // Blanks alone count as unset and give the fallback, which is not checked against the range.
  if (text::trimBlanks(value).empty()) return fallback;
  const auto number = text::parseWholeNumber(value);
  // Out of range is refused, not clamped, so the user hears of it: with 1 to 5, "6" gives nullopt
  // and the caller stops with badSetting.
  if (!number || *number < lowest || *number > highest) return std::nullopt;
  return number;
}

}  // namespace

// Posts the content as the raw request body, with title and priority in headers. Only the topic is
// required; server, token and priority have defaults or may be absent.
Delivery ntfy(const PushContext& context, const std::string& title, const std::string& content) {
  const settings::ChannelSettings& channels = context.settings.channels;
  context.console.print("\n");
  if (channels.NTFY_TOPIC.empty()) return missingSetting(context, "ntfy ", "NTFY_TOPIC");
  context.console.print("ntfy服务启动");
  // Decides both the address used and the setting name a refusal shows, so the two must stay in
  // step.
  const bool own = !channels.NTFY_URL.empty();
  const std::string base = withoutFinalSlash(own ? channels.NTFY_URL : context.services.ntfy);
  if (!addressUsable(context, base, own ? "NTFY_URL" : "MORVANE_NTFY_URL", Hosting::SelfHosted)) return false;
  // The token becomes part of a header line, so it is checked before the request is built, even
  // though it may be empty.
  if (!headerSettingUsable(context, "NTFY_TOKEN", channels.NTFY_TOKEN)) return false;
  const auto priority = priorityOf(channels.NTFY_PRIORITY, 3, 1, 5);
  if (!priority) return badSetting(context, "NTFY_PRIORITY", "应为 1 到 5 的整数");
  net::HttpRequest request;
  request.method = net::Method::Post;
  request.plainHttp = net::PlainHttp::ToPrivateAddresses;
  // Encoding keeps the topic within the path: "my topic" becomes "my%20topic".
  request.url = base + "/" + text::percentEncode(channels.NTFY_TOPIC);
  request.headers = {{"Content-Type", "text/plain; charset=utf-8"},
                     {"Title", text::headerText(title)},
                     {"Priority", std::to_string(*priority)}};
  // Without a token the header is left out altogether, rather than sent as a bare "Bearer ".
  if (!channels.NTFY_TOKEN.empty()) request.headers.emplace_back("Authorization", "Bearer " + channels.NTFY_TOKEN);
  request.body = content;
  return acceptedWhenStatusIsSuccess(context, request, "ntfy");
}

// Needs both server and token, as there is no public default to fall back on. The message goes as
// JSON, the token in a header of its own.
Delivery gotify(const PushContext& context, const std::string& title, const std::string& content) {
  const settings::ChannelSettings& channels = context.settings.channels;
  context.console.print("\n");
  if (channels.GOTIFY_URL.empty()) return missingSetting(context, "Gotify ", "GOTIFY_URL");
  if (channels.GOTIFY_TOKEN.empty()) return missingSetting(context, "Gotify ", "GOTIFY_TOKEN");
  context.console.print("Gotify服务启动");
  const std::string base = withoutFinalSlash(channels.GOTIFY_URL);
  if (!addressUsable(context, base, "GOTIFY_URL", Hosting::SelfHosted)) return false;
  if (!headerSettingUsable(context, "GOTIFY_TOKEN", channels.GOTIFY_TOKEN)) return false;
  // Unset gives 0, the lowest value; "11" is refused.
  const auto priority = priorityOf(channels.GOTIFY_PRIORITY, 0, 0, 10);
  if (!priority) return badSetting(context, "GOTIFY_PRIORITY", "应为 0 到 10 的整数");
  net::HttpRequest request;
  request.method = net::Method::Post;
  request.plainHttp = net::PlainHttp::ToPrivateAddresses;
  request.url = base + "/message";
  request.headers = {{"Content-Type", "application/json"}, {"X-Gotify-Key", channels.GOTIFY_TOKEN}};
  nlohmann::ordered_json body;
  body["title"] = title;
  body["message"] = content;
  // Goes as a JSON number, unlike in ntfy, where it is header text.
  body["priority"] = *priority;
  request.body = spacedJson(body);
  // Success is judged by an "id" in the answer, so a page from some other server at that address
  // doesn't pass for a delivery merely by answering.
  return acceptedWhenAnswerHas(context, request, "Gotify", "id");
}

// Sends a form, not JSON, with the key in the body rather than in the address. Only DEER_KEY is
// required.
Delivery pushdeer(const PushContext& context, const std::string& title, const std::string& content) {
  const settings::ChannelSettings& channels = context.settings.channels;
  context.console.print("\n");
  if (channels.DEER_KEY.empty()) return missingSetting(context, "PushDeer ", "DEER_KEY");
  context.console.print("PushDeer服务启动");
  const bool own = !channels.DEER_URL.empty();
  // DEER_URL is the server, or (as the panels keep it) its whole push address.
  std::string url = withoutFinalSlash(own ? channels.DEER_URL : context.services.pushdeer);
  if (!std::string_view(url).ends_with("/message/push")) url += "/message/push";
  // Checks the completed address, the same string the request uses.
  if (!addressUsable(context, url, own ? "DEER_URL" : "MORVANE_PUSHDEER_URL", Hosting::SelfHosted)) return false;
  net::HttpRequest request;
  request.method = net::Method::Post;
  request.plainHttp = net::PlainHttp::ToPrivateAddresses;
  request.url = url;
  request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
  request.body =
      text::queryString({{"pushkey", channels.DEER_KEY}, {"text", title}, {"desp", content}, {"type", "markdown"}});
  // Here 0 in "code" means accepted, where PushPlus answers 200.
  return acceptedWhenCodeIs(context, request, "PushDeer", "code", 0);
}

}  // namespace morvane::push
