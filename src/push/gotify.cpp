// Gotify: a JSON message to the user's own server (plain HTTP only to a
// server on the user's own network).
#include "push/channel_kit.h"
#include "push/json_body.h"

namespace morvane::push {
namespace {

// A missing token is reported before the start line; the other checks follow it, and no request is
// made until all have passed.
Delivery send(const PushContext& context, const Message& message) {
  const ChannelValues& channels = context.values;
  if (channels["GOTIFY_TOKEN"].empty()) return missingSetting(context, "Gotify ", "GOTIFY_TOKEN");
  context.console.print("Gotify服务启动");
  const std::string base = withoutFinalSlash(channels["GOTIFY_URL"]);
  if (!addressUsable(context, base, "GOTIFY_URL", Hosting::SelfHosted)) return false;
  // The token travels in the X-Gotify-Key header, so it has to be fit for one.
  if (!headerSettingUsable(context, "GOTIFY_TOKEN", channels["GOTIFY_TOKEN"])) return false;
  const auto priority = priorityOf(channels["GOTIFY_PRIORITY"], 0, 0, 10);
  // This tests whether a value is present, not its size: a priority of 0 passes.
  if (!priority) return badSetting(context, "GOTIFY_PRIORITY", "应为 0 到 10 的整数");
  net::HttpRequest request;
  request.method = net::Method::Post;
  request.plainHttp = net::PlainHttp::ToPrivateAddresses;
  request.url = base + "/message";
  request.headers = {{"Content-Type", "application/json"}, {"X-Gotify-Key", channels["GOTIFY_TOKEN"]}};
  nlohmann::ordered_json body;
  // Title and content have fields of their own; sending `message.text` would show the title twice.
  body["title"] = message.title;
  body["message"] = message.content;
  body["priority"] = *priority;
  request.body = spacedJson(body);
  // Success is read from the answer's "id", not from a result code as the bot channels do.
  return acceptedWhenAnswerHas(context, request, "Gotify", "id");
}

}  // namespace

// The address alone makes the channel configured, so `send` has to check for the token itself.
extern const Channel kGotify = {
    .name = "gotify",
    .label = "Gotify",
    .section = "gotify",
    .keys = {"GOTIFY_URL", "GOTIFY_TOKEN", "GOTIFY_PRIORITY"},
    .configured = [](const ChannelValues& v) { return !v["GOTIFY_URL"].empty(); },
    .service = {},  // the user's own server
    .limit = defaultLimit,
    .pace = [](const ChannelValues&) { return Pace{}; },
    .send = send,
    .docs = {"Gotify",
             "`GOTIFY_URL`, `GOTIFY_TOKEN`, `GOTIFY_PRIORITY` (0 to 10, default 0)",
             "`GOTIFY_URL/message`",
             {"", "", "0"}},
};

}  // namespace morvane::push
