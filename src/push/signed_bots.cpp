// The DingTalk and Feishu / Lark group bots: a text message, signed with the
// user's secret when one is set (the signature dates the request, and the
// services refuse one more than an hour old).
#include <chrono>

#include "push/channel_kit.h"
#include "push/json_body.h"
#include "push/signatures.h"
#include "text/percent.h"

namespace morvane::push {
namespace {

long long unixMilliseconds(const console::Clock& clock) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(clock.wallNow().time_since_epoch()).count();
}

}  // namespace

// Both services take UTF-8 JSON and limit the body: a Chinese character
// costs 3 bytes instead of a 6-byte escape.
std::string dingtalkBody(const std::string& title, const std::string& content) {
  return botTextMessage(title, content, Characters::Utf8);
}

std::string feishuBody(const PushContext& context, const std::string& title, const std::string& content) {
  const settings::ChannelSettings& channels = context.settings.channels;
  nlohmann::ordered_json body;
  if (!channels.FSSECRET.empty()) {
    const long long timestamp = unixMilliseconds(context.clock) / 1000;
    body["timestamp"] = std::to_string(timestamp);
    body["sign"] = feishuSign(channels.FSSECRET, timestamp);
  }
  body["msg_type"] = "text";
  body["content"] = {{"text", title + "\n\n" + content}};
  return spacedJson(body, Characters::Utf8);
}

Delivery dingtalk_bot(const PushContext& context, const std::string& title, const std::string& content) {
  const settings::ChannelSettings& channels = context.settings.channels;
  context.console.print("\n");
  if (channels.DD_BOT_TOKEN.empty()) return missingSetting(context, "钉钉机器人", "DD_BOT_TOKEN");
  context.console.print("钉钉机器人服务启动");
  const std::string& base = context.services.dingtalk;
  if (!addressUsable(context, base, "MORVANE_DINGTALK_URL", Hosting::Public)) return false;
  net::HttpRequest request;
  request.method = net::Method::Post;
  request.url = base + "/robot/send?" + text::queryString({{"access_token", channels.DD_BOT_TOKEN}});
  if (!channels.DD_BOT_SECRET.empty()) {
    const long long timestamp = unixMilliseconds(context.clock);
    const std::string stamp = std::to_string(timestamp);
    const std::string sign = dingTalkSign(channels.DD_BOT_SECRET, timestamp);
    request.url += "&" + text::queryString({{"timestamp", stamp}, {"sign", sign}});
  }
  request.headers = {{"Content-Type", "application/json; charset=utf-8"}};
  request.body = dingtalkBody(title, content);
  // 130101: more than 20 messages a minute (the bot is then held for ten).
  return acceptedWhenCodeIs(context, request, "钉钉机器人", "errcode", 0, {130101});
}

Delivery feishu_bot(const PushContext& context, const std::string& title, const std::string& content) {
  const settings::ChannelSettings& channels = context.settings.channels;
  context.console.print("\n");
  if (channels.FSKEY.empty()) return missingSetting(context, "飞书机器人", "FSKEY");
  context.console.print("飞书机器人服务启动");
  const std::string& base = context.services.feishu;
  if (!addressUsable(context, base, "MORVANE_FEISHU_URL", Hosting::Public)) return false;
  net::HttpRequest request;
  request.method = net::Method::Post;
  request.url = base + "/open-apis/bot/v2/hook/" + text::percentEncode(channels.FSKEY);
  request.headers = {{"Content-Type", "application/json; charset=utf-8"}};
  request.body = feishuBody(context, title, content);
  // 11232: more than 5 messages a second or 100 a minute.
  return acceptedWhenCodeIs(context, request, "飞书机器人", "code", 0, {11232});
}

}  // namespace morvane::push
