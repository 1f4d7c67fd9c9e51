// ServerChan and the WeCom group bot: one POST each, the answer's code read.
#include "push/channel_kit.h"
#include "push/json_body.h"
#include "push/push_services.h"
#include "text/percent.h"

namespace morvane::push {

// Ends with a plain failure, before any request, when the key is empty or the address is refused;
// otherwise the number at "code" decides, and 0 means accepted.
Delivery serverchan(const PushContext& context, const std::string& title, const std::string& content) {
  console::Console& out = context.console;
  out.print("\n");
  const std::string& key = context.settings.channels.PUSH_KEY;
  if (key.empty()) return missingSetting(context, "ServerChan ", "PUSH_KEY");
  out.print("ServerChan服务启动");
  const std::string url = serverChanUrl(context.services, key);
  if (!addressUsable(context, url, "MORVANE_SERVERCHAN_URL", Hosting::Public)) return false;
  net::HttpRequest request;
  request.method = net::Method::Post;
  request.url = url;
  request.headers = {{"Content-Type", "application/json"}};
  nlohmann::ordered_json body;
  body["title"] = title;
  body["desp"] = content;
  request.body = spacedJson(body);
  // No too-fast codes are passed, so HTTP 429 alone makes a refusal count as too fast.
  return acceptedWhenCodeIs(context, request, "ServerChan", "code", 0);
}

Delivery wecom_bot(const PushContext& context, const std::string& title, const std::string& content) {
  console::Console& out = context.console;
  out.print("\n");
  const std::string& key = context.settings.channels.QYWX_KEY;
  if (key.empty()) return missingSetting(context, "企业微信机器人", "QYWX_KEY");
  out.print("企业微信机器人服务启动");
  const ServiceBase base = wecomBase(context.settings, context.services);
  // The base is checked before the key joins the address, and base.setting gives the refusal a
  // setting to name.
  if (!addressUsable(context, base.url, base.setting, Hosting::Public)) return false;
  net::HttpRequest request;
  request.method = net::Method::Post;
  request.url = base.url + "/cgi-bin/webhook/send?" + text::queryString({{"key", key}});
  request.headers = {{"Content-Type", "application/json"}};
  // The HTTP status does not settle the outcome: an answer of 200 with errcode 45009 comes back as
  // too fast, which lets dispatch send the part once more, while another nonzero errcode with
  // status 200 is a plain failure.
  request.body = botTextMessage(title, content);
  // 45009: more than 20 messages a minute.
  return acceptedWhenCodeIs(context, request, "企业微信机器人", "errcode", 0, {45009});
}

}  // namespace morvane::push
