// Qmsg 酱: the text to the QQ users or group of the key, through Qmsg's bots.
#include "push/channel_kit.h"
#include "text/decimal.h"
#include "text/percent.h"

namespace morvane::push {
namespace {

Delivery send(const PushContext& context, const Message& message) {
  const ChannelValues& channels = context.values;
  context.console.print("Qmsg酱服务启动");
  const std::string type =
      channels["QMSG_TYPE"].empty() ? "send" : std::string(text::trimBlanks(channels["QMSG_TYPE"]));
  if (type != "send" && type != "group") return badSetting(context, "QMSG_TYPE", "应为 send（私聊）或 group（群）");
  const std::string& base = context.service.url;
  if (!addressUsable(context, base, context.service.setting, Hosting::Public)) return false;
  net::HttpRequest request;
  request.method = net::Method::Post;
  request.url = base + "/" + type + "/" + text::percentEncode(channels["QMSG_KEY"]);
  request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
  request.body = text::queryString({{"msg", message.text}});
  return acceptedWhenCodeIs(context, request, "Qmsg酱", "code", 0);
}

}  // namespace

extern const Channel kQmsg = {
    .name = "qmsg",
    .label = "Qmsg酱",
    .section = "qmsg",
    .keys = {"QMSG_KEY", "QMSG_TYPE"},
    .configured = [](const ChannelValues& v) { return !v["QMSG_KEY"].empty(); },
    .service = {"https://qmsg.zendee.cn", "MORVANE_QMSG_URL"},
    // A QQ message: about 4,500 characters; Qmsg names no limit of its own.
    .limit = [](const PushContext&, const std::string& title) { return onText(Measure::Utf16Units, 4000, title); },
    .pace = [](const ChannelValues&) { return Pace{1.1}; },
    .send = send,
    .docs = {"Qmsg 酱 (QQ)",
             "`QMSG_KEY`, `QMSG_TYPE` (`send` for a person, `group` for a group; default `send`)",
             "`https://qmsg.zendee.cn/TYPE/KEY`",
             {"", "send"}},
};

}  // namespace morvane::push
