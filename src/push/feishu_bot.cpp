// The Feishu / Lark group bot: a text message, signed with the user's
// secret when one is set (the signature dates the request, and the service
// refuses one more than an hour old).
#include "push/channel_kit.h"
#include "push/json_body.h"
#include "push/signatures.h"
#include "text/percent.h"

namespace morvane::push {
namespace {

// The service takes UTF-8 JSON and limits the body: a Chinese character
// costs 3 bytes instead of a 6-byte escape.
std::string bodyOf(const PushContext& context, const std::string& text) {
  const ChannelValues& channels = context.values;
  nlohmann::ordered_json body;
  if (!channels["FSSECRET"].empty()) {
    const long long timestamp = unixMilliseconds(context.clock) / 1000;
    body["timestamp"] = std::to_string(timestamp);
    body["sign"] = feishuSign(channels["FSSECRET"], timestamp);
  }
  body["msg_type"] = "text";
  body["content"] = {{"text", text}};
  return spacedJson(body, Characters::Utf8);
}

Delivery send(const PushContext& context, const Message& message) {
  context.console.print("飞书机器人服务启动");
  const std::string& base = context.service.url;
  if (!addressUsable(context, base, context.service.setting, Hosting::Public)) return false;
  net::HttpRequest request;
  request.method = net::Method::Post;
  request.url = base + "/open-apis/bot/v2/hook/" + text::percentEncode(context.values["FSKEY"]);
  request.headers = {{"Content-Type", "application/json; charset=utf-8"}};
  request.body = bodyOf(context, message.text);
  // 11232: more than 5 messages a second or 100 a minute.
  return acceptedWhenCodeIs(context, request, "飞书机器人", "code", 0, {11232});
}

}  // namespace

extern const Channel kFeishuBot = {
    .name = "feishu_bot",
    .label = "飞书机器人",
    .section = "feishu",
    .keys = {"FSKEY", "FSSECRET"},
    .configured = [](const ChannelValues& v) { return !v["FSKEY"].empty(); },
    .service = {"https://open.feishu.cn", "MORVANE_FEISHU_URL"},
    // A body of 20 KB.
    .limit =
        [](const PushContext& context, const std::string& title) {
          return Limit{Measure::JsonUtf8, 20000, bodyOf(context, withTitle(title, "")).size()};
        },
    .pace = [](const ChannelValues&) { return Pace{0.65}; },  // 5 a second and 100 a minute
    .send = send,
    .docs = {"Feishu / Lark bot", "`FSKEY`, `FSSECRET` (signs each push when set)",
             "`https://open.feishu.cn/open-apis/bot/v2/hook/KEY`"},
};

}  // namespace morvane::push
