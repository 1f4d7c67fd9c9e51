// The WeCom group bot: one POST, the answer's code read.
#include "push/channel_kit.h"
#include "push/json_body.h"
#include "push/wecom_api.h"
#include "text/percent.h"

namespace morvane::push {
namespace {

Delivery send(const PushContext& context, const Message& message) {
  context.console.print("企业微信机器人服务启动");
  const ServiceBase base = wecomBase(context);
  if (!addressUsable(context, base.url, base.setting, Hosting::Public)) return false;
  net::HttpRequest request;
  request.method = net::Method::Post;
  request.url = base.url + "/cgi-bin/webhook/send?" + text::queryString({{"key", context.values["QYWX_KEY"]}});
  request.headers = {{"Content-Type", "application/json"}};
  request.body = botTextMessage(message.text);
  // 45009: more than 20 messages a minute.
  return acceptedWhenCodeIs(context, request, "企业微信机器人", "errcode", 0, {45009});
}

}  // namespace

extern const Channel kWecomBot = {
    .name = "wecom_bot",
    .label = "企业微信机器人",
    .section = "wecom_bot",
    .keys = {"QYWX_KEY"},
    .mainKey = "QYWX_ORIGIN",
    .configured = [](const ChannelValues& v) { return !v["QYWX_KEY"].empty(); },
    .service = kWecomApi,  // QYWX_ORIGIN wins
    .limit = [](const PushContext&, const std::string& title) { return onText(Measure::Bytes, 2048, title); },
    .pace = [](const ChannelValues&) { return Pace{3.2}; },  // 20 a minute
    .send = send,
    .docs = {"WeCom group bot", "`QYWX_KEY`",
             "`https://qyapi.weixin.qq.com/cgi-bin/webhook/send?key=KEY` (`QYWX_ORIGIN` replaces the base)"},
};

}  // namespace morvane::push
