// PushPlus: the first channel of notify_mode, a token and a JSON message.
#include <array>
#include <utility>

#include "push/channel_kit.h"
#include "push/json_body.h"
#include "push/service_addresses.h"
#include "text/json.h"

namespace morvane::push {
namespace {

// The helper's options, each the member PushPlus documents: after the
// design's three, only when set.
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kOptions = {{
    {"PUSH_PLUS_USER", "topic"},  // a group's code: the report goes to the group
    {"PUSH_PLUS_TEMPLATE", "template"},
    {"PUSH_PLUS_CHANNEL", "channel"},
    {"PUSH_PLUS_WEBHOOK", "webhook"},
    {"PUSH_PLUS_CALLBACKURL", "callbackUrl"},
    {"PUSH_PLUS_TO", "to"},
}};

Delivery send(const PushContext& context, const Message& message) {
  console::Console& out = context.console;
  if (context.values["PUSH_PLUS_TOKEN"].empty()) {
    out.print("PUSHPLUS服务的token未设置!!\n取消推送");
    return false;
  }
  out.print("PUSHPLUS服务启动");
  if (const auto refusal = plainAddressRefusal(context.service.url, context.service.setting)) {
    out.print(*refusal);
    out.print("推送失败！");
    return false;
  }
  net::HttpRequest request;
  request.method = net::Method::Post;
  request.url = context.service.url + "/send";
  request.headers = {{"Content-Type", "application/json"}};
  nlohmann::ordered_json body;
  body["token"] = context.values["PUSH_PLUS_TOKEN"];
  body["title"] = message.title;
  body["content"] = message.content;
  for (const auto& [key, member] : kOptions) {
    if (!context.values[key].empty()) body[std::string(member)] = context.values[key];
  }
  request.body = spacedJson(body);
  const net::HttpResult result = context.http.send(request);
  if (!result.response) {
    out.print(result.error);
    sayWhyItFailed(context, "PushPlus", failureReason(result, "msg"));
    return false;
  }
  const auto answer = text::parseJson(result.response->body);
  const text::Json* code = answer ? text::memberAt(*answer, {"code"}) : nullptr;
  if (code != nullptr && code->is_number() && *code == 200) {
    out.print("推送成功！");
    return true;
  }
  if (Delivery tooFast = refused(*result.response, answer); tooFast.tooFast) return tooFast;
  if (code == nullptr) {
    out.print("PUSHPLUS 的应答中没有 code");
    sayWhyItFailed(context, "PushPlus", failureReason(result, "msg"));
    return false;
  }
  out.print("推送失败！");
  sayWhyItFailed(context, "PushPlus", failureReason(result, "msg") + "，code " + code->dump());
  return false;
}

}  // namespace

extern const Channel kPushplus = {
    .name = "pushplus",
    .label = "PushPlus",
    .section = "main",
    .keys = {"PUSH_PLUS_TOKEN", "PUSH_PLUS_USER", "PUSH_PLUS_TEMPLATE", "PUSH_PLUS_CHANNEL", "PUSH_PLUS_WEBHOOK",
             "PUSH_PLUS_CALLBACKURL", "PUSH_PLUS_TO"},
    .configured = [](const ChannelValues& v) { return !v["PUSH_PLUS_TOKEN"].empty(); },
    .service = {"https://www.pushplus.plus", "MORVANE_PUSHPLUS_URL"},
    .limit = defaultLimit,
    .pace = [](const ChannelValues&) { return Pace{12.5}; },  // 5 a minute
    .send = send,
    .docs = {"PushPlus",
             "`PUSH_PLUS_TOKEN`; the panel's options `PUSH_PLUS_USER` (a group's code: the report goes to the "
             "group), `PUSH_PLUS_TEMPLATE` (html, txt, markdown, …), `PUSH_PLUS_CHANNEL` (wechat, webhook, cp, mail, "
             "sms), `PUSH_PLUS_WEBHOOK`, `PUSH_PLUS_CALLBACKURL`, `PUSH_PLUS_TO` (a friend's token), sent as "
             "`topic`, `template`, `channel`, `webhook`, `callbackUrl` and `to`",
             "`https://www.pushplus.plus/send`"},
};

}  // namespace morvane::push
