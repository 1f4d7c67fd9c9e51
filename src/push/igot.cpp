// iGot: a form to the key's address.
#include "push/channel_kit.h"
#include "text/percent.h"

namespace morvane::push {
namespace {

Delivery send(const PushContext& context, const Message& message) {
  context.console.print("iGot服务启动");
  const std::string& base = context.service.url;
  if (!addressUsable(context, base, context.service.setting, Hosting::Public)) return false;
  net::HttpRequest request;
  request.method = net::Method::Post;
  request.url = base + "/" + text::percentEncode(context.values["IGOT_PUSH_KEY"]);
  request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
  request.body = text::queryString({{"title", message.title}, {"content", message.content}});
  return acceptedWhenCodeIs(context, request, "iGot", "ret", 0);
}

}  // namespace

extern const Channel kIGot = {
    .name = "igot",
    .label = "iGot",
    .section = "igot",
    .keys = {"IGOT_PUSH_KEY"},
    .configured = [](const ChannelValues& v) { return !v["IGOT_PUSH_KEY"].empty(); },
    .service = {"https://push.hellyw.com", "MORVANE_IGOT_URL"},
    .limit = defaultLimit,
    .pace = [](const ChannelValues&) { return Pace{}; },
    .send = send,
    .docs = {"iGot", "`IGOT_PUSH_KEY`", "`https://push.hellyw.com/KEY`"},
};

}  // namespace morvane::push
