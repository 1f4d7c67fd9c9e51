// The DingTalk group bot: a text message, signed with the user's secret
// when one is set (the signature dates the request, and the service refuses
// one more than an hour old).
#include "push/channel_kit.h"
#include "push/json_body.h"
#include "push/signatures.h"
#include "text/percent.h"

namespace morvane::push {
namespace {

// The service takes UTF-8 JSON and limits the body: a Chinese character
// costs 3 bytes instead of a 6-byte escape.
std::string bodyOf(const std::string& text) { return botTextMessage(text, Characters::Utf8); }

Delivery send(const PushContext& context, const Message& message) {
  const ChannelValues& channels = context.values;
  context.console.print("钉钉机器人服务启动");
  const std::string& base = context.service.url;
  if (!addressUsable(context, base, context.service.setting, Hosting::Public)) return false;
  net::HttpRequest request;
  request.method = net::Method::Post;
  request.url = base + "/robot/send?" + text::queryString({{"access_token", channels["DD_BOT_TOKEN"]}});
  if (!channels["DD_BOT_SECRET"].empty()) {
    const long long timestamp = unixMilliseconds(context.clock);
    const std::string stamp = std::to_string(timestamp);
    const std::string sign = dingTalkSign(channels["DD_BOT_SECRET"], timestamp);
    request.url += "&" + text::queryString({{"timestamp", stamp}, {"sign", sign}});
  }
  request.headers = {{"Content-Type", "application/json; charset=utf-8"}};
  request.body = bodyOf(message.text);
  // 130101: more than 20 messages a minute (the bot is then held for ten).
  return acceptedWhenCodeIs(context, request, "钉钉机器人", "errcode", 0, {130101});
}

}  // namespace

extern const Channel kDingtalkBot = {
    .name = "dingtalk_bot",
    .label = "钉钉机器人",
    .section = "dingtalk",
    .keys = {"DD_BOT_TOKEN", "DD_BOT_SECRET"},
    .configured = [](const ChannelValues& v) { return !v["DD_BOT_TOKEN"].empty(); },
    .service = {"https://oapi.dingtalk.com", "MORVANE_DINGTALK_URL"},
    // A body of 20,000 bytes.
    .limit =
        [](const PushContext&, const std::string& title) {
          return Limit{Measure::JsonUtf8, 20000, bodyOf(withTitle(title, "")).size()};
        },
    // 20 messages a minute, past which the bot is held for ten minutes.
    .pace = [](const ChannelValues&) { return Pace{3.2}; },
    .send = send,
    .docs = {"DingTalk bot", "`DD_BOT_TOKEN`, `DD_BOT_SECRET` (signs each push when set)",
             "`https://oapi.dingtalk.com/robot/send`"},
};

}  // namespace morvane::push
