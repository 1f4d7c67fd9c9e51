// Synology Chat: the text to an incoming webhook of the user's own NAS
// (plain HTTP only to one on the user's own network), as its payload form.
#include "push/channel_kit.h"
#include "push/json_body.h"
#include "text/percent.h"

namespace morvane::push {
namespace {

Delivery send(const PushContext& context, const Message& message) {
  const ChannelValues& channels = context.values;
  if (channels["CHAT_TOKEN"].empty()) return missingSetting(context, "Synology Chat ", "CHAT_TOKEN");
  context.console.print("Synology Chat服务启动");
  // CHAT_URL is the webhook's address up to "token=", as Synology shows it.
  const std::string url = channels["CHAT_URL"] + text::percentEncode(channels["CHAT_TOKEN"]);
  if (!addressUsable(context, url, "CHAT_URL", Hosting::SelfHosted)) return false;
  net::HttpRequest request;
  request.method = net::Method::Post;
  request.plainHttp = net::PlainHttp::ToPrivateAddresses;
  request.url = url;
  request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
  nlohmann::ordered_json payload;
  payload["text"] = message.text;
  request.body =
      text::queryString({{"payload", payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)}});
  return acceptedWhenMemberIsTrue(context, request, "Synology Chat", "success");
}

}  // namespace

extern const Channel kSynologyChat = {
    .name = "synology_chat",
    .label = "Synology Chat",
    .section = "synology_chat",
    .keys = {"CHAT_URL", "CHAT_TOKEN"},
    .configured = [](const ChannelValues& v) { return !v["CHAT_URL"].empty(); },
    .service = {},  // the user's own NAS
    .limit = defaultLimit,
    .pace = [](const ChannelValues&) { return Pace{}; },
    .send = send,
    .docs = {"Synology Chat", "`CHAT_URL` (the incoming webhook's address up to `token=`), `CHAT_TOKEN` (its token)",
             "your NAS"},
};

}  // namespace morvane::push
