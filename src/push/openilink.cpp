// OpeniLink: the text through the user's hub (the public one or their
// own), the app's token in a header.
#include "push/channel_kit.h"
#include "push/json_body.h"

namespace morvane::push {
namespace {

Delivery send(const PushContext& context, const Message& message) {
  const ChannelValues& channels = context.values;
  context.console.print("OpeniLink服务启动");
  const std::string& base = context.service.url;
  if (!addressUsable(context, base, context.service.setting, Hosting::SelfHosted)) return false;
  if (!headerSettingUsable(context, "OPENILINK_APP_TOKEN", channels["OPENILINK_APP_TOKEN"])) return false;
  net::HttpRequest request;
  request.method = net::Method::Post;
  request.plainHttp = net::PlainHttp::ToPrivateAddresses;
  request.url = base + "/bot/v1/message/send";
  request.headers = {{"Content-Type", "application/json"},
                     {"Authorization", "Bearer " + channels["OPENILINK_APP_TOKEN"]}};
  nlohmann::ordered_json body;
  body["type"] = "text";
  body["content"] = message.text;
  if (!channels["OPENILINK_CONTEXT_TOKEN"].empty()) body["context_token"] = channels["OPENILINK_CONTEXT_TOKEN"];
  request.body = spacedJson(body);
  return acceptedWhenMemberIsTrue(context, request, "OpeniLink", "ok");
}

}  // namespace

extern const Channel kOpeniLink = {
    .name = "openilink",
    .label = "OpeniLink",
    .section = "openilink",
    .keys = {"OPENILINK_APP_TOKEN", "OPENILINK_HUB_URL", "OPENILINK_CONTEXT_TOKEN"},
    .configured = [](const ChannelValues& v) { return !v["OPENILINK_APP_TOKEN"].empty(); },
    .service = {"https://hub.openilink.com", "MORVANE_OPENILINK_URL", "OPENILINK_HUB_URL"},
    .limit = defaultLimit,
    .pace = [](const ChannelValues&) { return Pace{}; },
    .send = send,
    .docs = {"OpeniLink",
             "`OPENILINK_APP_TOKEN` (sent as `Authorization: Bearer`), `OPENILINK_HUB_URL` (default "
             "`https://hub.openilink.com`), `OPENILINK_CONTEXT_TOKEN` (optional)",
             "`OPENILINK_HUB_URL/bot/v1/message/send`",
             {"", "https://hub.openilink.com", ""}},
};

}  // namespace morvane::push
