// ntfy: the text as the body, to a topic on ntfy.sh or the user's own
// server (plain HTTP only to a server on the user's own network).
#include "push/channel_kit.h"
#include "text/base64.h"
#include "text/encoded_word.h"
#include "text/percent.h"

namespace morvane::push {
namespace {

Delivery send(const PushContext& context, const Message& message) {
  const ChannelValues& channels = context.values;
  context.console.print("ntfy服务启动");
  const std::string& base = context.service.url;
  if (!addressUsable(context, base, context.service.setting, Hosting::SelfHosted)) return false;
  for (const std::string_view key : {"NTFY_TOKEN", "NTFY_USERNAME", "NTFY_PASSWORD", "NTFY_ACTIONS"}) {
    if (!headerSettingUsable(context, key, channels[key])) return false;
  }
  const auto priority = priorityOf(channels["NTFY_PRIORITY"], 3, 1, 5);
  if (!priority) return badSetting(context, "NTFY_PRIORITY", "应为 1 到 5 的整数");
  net::HttpRequest request;
  request.method = net::Method::Post;
  request.plainHttp = net::PlainHttp::ToPrivateAddresses;
  request.url = base + "/" + text::percentEncode(channels["NTFY_TOPIC"]);
  request.headers = {{"Content-Type", "text/plain; charset=utf-8"},
                     {"Title", text::headerText(message.title)},
                     {"Priority", std::to_string(*priority)}};
  // A token, or else the user's login (ntfy's Basic authentication).
  if (!channels["NTFY_TOKEN"].empty()) {
    request.headers.emplace_back("Authorization", "Bearer " + channels["NTFY_TOKEN"]);
  } else if (!channels["NTFY_USERNAME"].empty()) {
    request.headers.emplace_back(
        "Authorization", "Basic " + text::encodeBase64(channels["NTFY_USERNAME"] + ":" + channels["NTFY_PASSWORD"]));
  }
  // The notification's buttons, as ntfy's Actions header writes them.
  if (!channels["NTFY_ACTIONS"].empty())
    request.headers.emplace_back("Actions", text::headerText(channels["NTFY_ACTIONS"]));
  request.body = message.content;
  return acceptedWhenStatusIsSuccess(context, request, "ntfy");
}

}  // namespace

extern const Channel kNtfy = {
    .name = "ntfy",
    .label = "ntfy",
    .section = "ntfy",
    .keys = {"NTFY_URL", "NTFY_TOPIC", "NTFY_PRIORITY", "NTFY_TOKEN", "NTFY_USERNAME", "NTFY_PASSWORD", "NTFY_ACTIONS"},
    .configured = [](const ChannelValues& v) { return !v["NTFY_TOPIC"].empty(); },
    .service = {"https://ntfy.sh", "MORVANE_NTFY_URL", "NTFY_URL"},
    // The body is the text alone; past 4,096 bytes ntfy keeps a message as
    // an attachment, or refuses it.
    .limit =
        [](const PushContext&, const std::string&) {
          return Limit{Measure::Bytes, 4096, 0};
        },
    .pace =
        [](const ChannelValues&) {
          return Pace{5.2, 60};
        },  // a burst of 60, then one every 5 s
    .send = send,
    .docs = {"ntfy",
             "`NTFY_TOPIC`, `NTFY_URL` (default `https://ntfy.sh`), `NTFY_PRIORITY` (1 to 5, default 3), `NTFY_TOKEN`, "
             "or `NTFY_USERNAME` and `NTFY_PASSWORD` (a login, when there is no token), `NTFY_ACTIONS` (ntfy's "
             "`Actions` header: `view, Open, https://…`)",
             "`NTFY_URL/TOPIC`",
             {"https://ntfy.sh", "", "3", ""}},
};

}  // namespace morvane::push
