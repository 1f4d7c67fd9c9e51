// 智能微秘书 (aibotk): the text to a WeChat group or friend by name.
#include "push/channel_kit.h"
#include "push/json_body.h"
#include "text/decimal.h"

namespace morvane::push {
namespace {

Delivery send(const PushContext& context, const Message& message) {
  const ChannelValues& channels = context.values;
  if (channels["AIBOTK_NAME"].empty()) return missingSetting(context, "智能微秘书 ", "AIBOTK_NAME");
  context.console.print("智能微秘书服务启动");
  const std::string_view type = text::trimBlanks(channels["AIBOTK_TYPE"]);
  if (type != "room" && type != "contact")
    return badSetting(context, "AIBOTK_TYPE", "应为 room（群）或 contact（好友）");
  const std::string& base = context.service.url;
  if (!addressUsable(context, base, context.service.setting, Hosting::Public)) return false;
  net::HttpRequest request;
  request.method = net::Method::Post;
  request.url = base + "/openapi/v1/chat/" + std::string(type);
  request.headers = {{"Content-Type", "application/json"}};
  nlohmann::ordered_json body;
  body["apiKey"] = channels["AIBOTK_KEY"];
  body[type == "room" ? "roomName" : "name"] = channels["AIBOTK_NAME"];
  body["message"] = {{"type", 1}, {"content", message.text}};  // 1: text
  request.body = spacedJson(body);
  return acceptedWhenCodeIs(context, request, "智能微秘书", "code", 0);
}

}  // namespace

extern const Channel kAibotk = {
    .name = "aibotk",
    .label = "智能微秘书",
    .section = "aibotk",
    .keys = {"AIBOTK_KEY", "AIBOTK_TYPE", "AIBOTK_NAME"},
    .configured = [](const ChannelValues& v) { return !v["AIBOTK_KEY"].empty(); },
    .service = {"https://api-bot.aibotk.com", "MORVANE_AIBOTK_URL"},
    .limit = defaultLimit,
    .pace = [](const ChannelValues&) { return Pace{}; },
    .send = send,
    .docs = {"aibotk (智能微秘书)",
             "`AIBOTK_KEY`, `AIBOTK_TYPE` (`room` for a group, `contact` for a friend), `AIBOTK_NAME` (its name)",
             "`https://api-bot.aibotk.com/openapi/v1/chat/room` (or `…/contact`)",
             {"", "room", ""}},
};

}  // namespace morvane::push
