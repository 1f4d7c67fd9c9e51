// 微加机器人 (WePlus): a JSON message to the token's WeChat receiver, as
// text, or as HTML (the report written as such) past 800 characters, where
// the service takes no text.
#include "push/channel_kit.h"
#include "push/json_body.h"
#include "text/markup.h"
#include "text/utf8.h"

namespace morvane::push {
namespace {

constexpr std::size_t kTextCharacters = 800;

Delivery send(const PushContext& context, const Message& message) {
  const ChannelValues& channels = context.values;
  context.console.print("微加机器人服务启动");
  const std::string& base = context.service.url;
  if (!addressUsable(context, base, context.service.setting, Hosting::Public)) return false;
  const bool html = text::countCodePoints(message.content) > kTextCharacters;
  net::HttpRequest request;
  request.method = net::Method::Post;
  request.url = base + "/send";
  request.headers = {{"Content-Type", "application/json"}};
  nlohmann::ordered_json body;
  body["token"] = channels["WE_PLUS_BOT_TOKEN"];
  body["title"] = message.title;
  body["content"] = html ? text::htmlText(message.content) : message.content;
  body["template"] = html ? "html" : "txt";
  body["receiver"] = channels["WE_PLUS_BOT_RECEIVER"];
  body["version"] = channels["WE_PLUS_BOT_VERSION"].empty() ? "pro" : channels["WE_PLUS_BOT_VERSION"];
  request.body = spacedJson(body);
  return acceptedWhenCodeIs(context, request, "微加机器人", "code", 200);
}

}  // namespace

extern const Channel kWePlusBot = {
    .name = "weplus_bot",
    .label = "微加机器人",
    .section = "weplus_bot",
    .keys = {"WE_PLUS_BOT_TOKEN", "WE_PLUS_BOT_RECEIVER", "WE_PLUS_BOT_VERSION"},
    .configured = [](const ChannelValues& v) { return !v["WE_PLUS_BOT_TOKEN"].empty(); },
    .service = {"https://www.weplusbot.com", "MORVANE_WEPLUS_URL"},
    .limit = [](const PushContext&, const std::string& title) { return onText(Measure::Html, 20000, title); },
    .pace = [](const ChannelValues&) { return Pace{}; },
    .send = send,
    .docs = {"WePlus bot (微加机器人)",
             "`WE_PLUS_BOT_TOKEN`, `WE_PLUS_BOT_RECEIVER`, `WE_PLUS_BOT_VERSION` (default `pro`)",
             "`https://www.weplusbot.com/send`",
             {"", "", "pro"}},
};

}  // namespace morvane::push
