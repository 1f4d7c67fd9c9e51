// Telegram: the second channel of notify_mode, a bot's message to a chat, maybe
// through the user's proxy or Bot API server.
#include "push/channel_kit.h"
#include "push/json_body.h"
#include "push/service_addresses.h"
#include "text/json.h"

namespace morvane::push {
namespace {

Delivery send(const PushContext& context, const Message& message) {
  const ChannelValues& values = context.values;
  console::Console& out = context.console;
  if (values["TG_BOT_TOKEN"].empty() || values["TG_USER_ID"].empty()) {
    out.print("tg服务的bot_token或者user_id未设置!!\n取消推送");
    return false;
  }
  out.print("tg服务启动");
  const bool ownHost = !values["TG_API_HOST"].empty();
  const std::string& base = ownHost ? values["TG_API_HOST"] : context.service.url;
  if (const auto refusal = plainAddressRefusal(base, ownHost ? "TG_API_HOST" : context.service.setting)) {
    out.print(*refusal);
    out.print("推送失败！");
    return false;
  }
  // The parameters travel as JSON in the body: a message of 4,096
  // characters is far longer as an address than servers take, and the body
  // keeps the report out of servers' and proxies' access logs.
  net::HttpRequest request;
  request.method = net::Method::Post;
  request.url = base + "/bot" + values["TG_BOT_TOKEN"] + "/sendMessage";
  request.headers = {{"Content-Type", "application/json"}};
  nlohmann::ordered_json body;
  body["chat_id"] = values["TG_USER_ID"];
  body["text"] = message.text;
  body["disable_web_page_preview"] = true;
  request.body = spacedJson(body);
  if (!values["TG_PROXY_IP"].empty() && !values["TG_PROXY_PORT"].empty()) {
    request.proxy = values["TG_PROXY_IP"] + ":" + values["TG_PROXY_PORT"];
    request.proxyCredentials = values["TG_PROXY_AUTH"];
  }
  const net::HttpResult result = context.http.send(request);
  const auto answer = result.response ? text::parseJson(result.response->body) : std::nullopt;
  const text::Json* ok = answer ? text::memberAt(*answer, {"ok"}) : nullptr;
  if (ok != nullptr && *ok == true) {
    out.print("推送成功！");
    return true;
  }
  // 429 with parameters.retry_after: one message a second to a chat.
  if (result.response) {
    if (Delivery tooFast = refused(*result.response, answer); tooFast.tooFast) return tooFast;
  }
  if (answer && ok == nullptr) {
    out.print("Telegram 的应答中没有 ok");
  } else {
    out.print("推送失败！");
  }
  sayWhyItFailed(context, "Telegram", failureReason(result, "description"));
  return false;
}

}  // namespace

extern const Channel kTelegramBot = {
    .name = "telegram_bot",
    .label = "Telegram",
    .section = "main",
    .keys = {"TG_BOT_TOKEN", "TG_USER_ID", "TG_PROXY_IP", "TG_PROXY_PORT", "TG_PROXY_AUTH", "TG_API_HOST"},
    .configured = [](const ChannelValues& v) { return !v["TG_BOT_TOKEN"].empty() && !v["TG_USER_ID"].empty(); },
    .service = {"https://api.telegram.org", "MORVANE_TELEGRAM_URL"},  // TG_API_HOST wins
    .limit = [](const PushContext&, const std::string& title) { return onText(Measure::Utf16Units, 4096, title); },
    // About one message a second to a chat, 20 a minute to a group or a
    // channel (a negative id or an @name).
    .pace =
        [](const ChannelValues& v) {
          const bool group = v["TG_USER_ID"].starts_with('-') || v["TG_USER_ID"].starts_with('@');
          return Pace{group ? 3.2 : 1.1};
        },
    .send = send,
    .docs = {"Telegram",
             "`TG_BOT_TOKEN`, `TG_USER_ID`, `TG_API_HOST`, `TG_PROXY_IP` (or `TG_PROXY_HOST`), `TG_PROXY_PORT`, "
             "`TG_PROXY_AUTH`",
             "`https://api.telegram.org/botTOKEN/sendMessage`"},
};

}  // namespace morvane::push
