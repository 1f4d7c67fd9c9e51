// A OneBot 11 QQ bot (go-cqhttp, NapCat, Lagrange, …) on the user's own
// machine: the text to one QQ user or group, the token in a header (never
// in the address), QQ's codes left unread so that the text shows as written.
#include <string_view>

#include "push/channel_kit.h"
#include "push/json_body.h"
#include "text/decimal.h"

namespace morvane::push {
namespace {

// GOBOT_QQ: "user_id=NUMBER" or "group_id=NUMBER".
struct Receiver {
  bool group;
  long long id;
};
std::optional<Receiver> receiverOf(std::string_view setting) {
  setting = text::trimBlanks(setting);
  for (const auto& [prefix, group] : {std::pair{std::string_view("user_id="), false}, {"group_id=", true}}) {
    if (!setting.starts_with(prefix)) continue;
    const auto id = text::parseWholeNumber(setting.substr(prefix.size()));
    if (id && *id > 0) return Receiver{group, *id};
  }
  return std::nullopt;
}

Delivery send(const PushContext& context, const Message& message) {
  const ChannelValues& channels = context.values;
  if (channels["GOBOT_QQ"].empty()) return missingSetting(context, "go-cqhttp ", "GOBOT_QQ");
  context.console.print("go-cqhttp服务启动");
  const auto receiver = receiverOf(channels["GOBOT_QQ"]);
  if (!receiver) return badSetting(context, "GOBOT_QQ", "应为 user_id=QQ号 或 group_id=群号");
  // GOBOT_URL is the bot's endpoint, or (where it names no action) its server.
  std::string url = withoutFinalSlash(channels["GOBOT_URL"]);
  const std::string_view path = std::string_view(url).substr(std::min(url.size(), url.rfind('/') + 1));
  if (!path.starts_with("send_")) url += "/send_msg";
  if (!addressUsable(context, url, "GOBOT_URL", Hosting::SelfHosted)) return false;
  if (!headerSettingUsable(context, "GOBOT_TOKEN", channels["GOBOT_TOKEN"])) return false;
  net::HttpRequest request;
  request.method = net::Method::Post;
  request.plainHttp = net::PlainHttp::ToPrivateAddresses;
  request.url = url;
  request.headers = {{"Content-Type", "application/json"}};
  if (!channels["GOBOT_TOKEN"].empty())
    request.headers.emplace_back("Authorization", "Bearer " + channels["GOBOT_TOKEN"]);
  nlohmann::ordered_json body;
  body["message_type"] = receiver->group ? "group" : "private";
  body[receiver->group ? "group_id" : "user_id"] = receiver->id;
  body["message"] = message.text;
  body["auto_escape"] = true;  // the text as written, never read as CQ codes
  request.body = spacedJson(body);
  return acceptedWhenCodeIs(context, request, "go-cqhttp", "retcode", 0);
}

}  // namespace

extern const Channel kGoBot = {
    .name = "gobot",
    .label = "go-cqhttp",
    .section = "gobot",
    .keys = {"GOBOT_URL", "GOBOT_QQ", "GOBOT_TOKEN"},
    .configured = [](const ChannelValues& v) { return !v["GOBOT_URL"].empty(); },
    .service = {},  // the user's own bot
    // QQ takes about 4,500 characters in a message; OneBot names no limit.
    .limit = [](const PushContext&, const std::string& title) { return onText(Measure::Utf16Units, 4000, title); },
    .pace = [](const ChannelValues&) { return Pace{1.1}; },  // QQ holds bots that send faster
    .send = send,
    .docs = {"OneBot 11 QQ bot (go-cqhttp, NapCat, …)",
             "`GOBOT_URL` (the bot's `…/send_private_msg`, `…/send_group_msg` or its server), `GOBOT_QQ` "
             "(`user_id=QQ` or `group_id=GROUP`), `GOBOT_TOKEN` (its access token, sent as `Authorization: Bearer`)",
             "your bot",
             {"http://127.0.0.1:5700/send_private_msg", "user_id=10001", ""}},
};

}  // namespace morvane::push
