// PushMe: a form to the public server or the user's own (plain HTTP only to
// a server on the user's own network); its answer is the word "success".
#include "push/channel_kit.h"
#include "text/percent.h"

namespace morvane::push {
namespace {

Delivery send(const PushContext& context, const Message& message) {
  const ChannelValues& channels = context.values;
  context.console.print("PushMe服务启动");
  const std::string url = context.service.url + "/";
  if (!addressUsable(context, url, context.service.setting, Hosting::SelfHosted)) return false;
  net::HttpRequest request;
  request.method = net::Method::Post;
  request.plainHttp = net::PlainHttp::ToPrivateAddresses;
  request.url = url;
  request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
  request.body = text::queryString(
      {{"push_key", channels["PUSHME_KEY"]}, {"title", message.title}, {"content", message.content}, {"type", "text"}});
  return acceptedWhenAnswerIs(context, request, "PushMe", "success");
}

}  // namespace

extern const Channel kPushMe = {
    .name = "pushme",
    .label = "PushMe",
    .section = "pushme",
    .keys = {"PUSHME_KEY", "PUSHME_URL"},
    .configured = [](const ChannelValues& v) { return !v["PUSHME_KEY"].empty(); },
    .service = {"https://push.i-i.me", "MORVANE_PUSHME_URL", "PUSHME_URL"},
    .limit = defaultLimit,
    .pace = [](const ChannelValues&) { return Pace{}; },
    .send = send,
    .docs = {"PushMe", "`PUSHME_KEY`, `PUSHME_URL` (your own server; default the public one)",
             "`https://push.i-i.me/`"},
};

}  // namespace morvane::push
