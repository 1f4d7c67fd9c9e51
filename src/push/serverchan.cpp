// ServerChan: one POST, the answer's code read.
#include "push/channel_kit.h"
#include "push/json_body.h"
#include "push/service_addresses.h"
#include "text/markup.h"

namespace morvane::push {
namespace {

Delivery send(const PushContext& context, const Message& message) {
  context.console.print("ServerChan服务启动");
  const std::string url = serverChanUrl(context.service, context.values["PUSH_KEY"]);
  if (!addressUsable(context, url, context.service.setting, Hosting::Public)) return false;
  net::HttpRequest request;
  request.method = net::Method::Post;
  request.url = url;
  request.headers = {{"Content-Type", "application/json"}};
  nlohmann::ordered_json body;
  body["title"] = message.title;
  // Markdown, where a single line break is no break: shown as written.
  body["desp"] = text::markdownText(message.content);
  request.body = spacedJson(body);
  return acceptedWhenCodeIs(context, request, "ServerChan", "code", 0);
}

}  // namespace

extern const Channel kServerChan = {
    .name = "serverchan",
    .label = "ServerChan",
    .section = "serverchan",
    .keys = {"PUSH_KEY"},
    .configured = [](const ChannelValues& v) { return !v["PUSH_KEY"].empty(); },
    .service = {"", "MORVANE_SERVERCHAN_URL"},  // empty: the host the key names (serverChanUrl)
    // Free keys send 5 messages a day: each part as large as the service
    // takes (32 KB), as Markdown.
    .limit = [](const PushContext&, const std::string& title) { return onText(Measure::Markdown, 32000, title); },
    .pace = [](const ChannelValues&) { return Pace{}; },
    .send = send,
    .docs = {"ServerChan", "`PUSH_KEY`",
             "`https://sctapi.ftqq.com/KEY.send` (a key `sctp<n>t…`: `https://<n>.push.ft07.com/send/KEY.send`)"},
};

}  // namespace morvane::push
