// PushDeer: a form to the public server or the user's own (plain HTTP only
// to a server on the user's own network).
#include <string_view>

#include "push/channel_kit.h"
#include "text/markup.h"
#include "text/percent.h"

namespace morvane::push {
namespace {

Delivery send(const PushContext& context, const Message& message) {
  const ChannelValues& channels = context.values;
  context.console.print("PushDeer服务启动");

  // DEER_URL is the server, or (as the panels keep it) its whole push address.
  std::string url = context.service.url;
  if (!std::string_view(url).ends_with("/message/push")) url += "/message/push";
  if (!addressUsable(context, url, context.service.setting, Hosting::SelfHosted)) return false;
  // Markdown, where a single line break is no break: shown as written.
  const std::string markdown = text::markdownText(message.content);
  net::HttpRequest request;
  request.method = net::Method::Post;
  request.plainHttp = net::PlainHttp::ToPrivateAddresses;
  request.url = url;
  request.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
  request.body = text::queryString(
      {{"pushkey", channels["DEER_KEY"]}, {"text", message.title}, {"desp", markdown}, {"type", "markdown"}});
  return acceptedWhenCodeIs(context, request, "PushDeer", "code", 0);
}

}  // namespace

extern const Channel kPushDeer = {
    .name = "pushdeer",
    .label = "PushDeer",
    .section = "pushdeer",
    .keys = {"DEER_KEY", "DEER_URL"},
    .configured = [](const ChannelValues& v) { return !v["DEER_KEY"].empty(); },
    .service = {"https://api2.pushdeer.com", "MORVANE_PUSHDEER_URL", "DEER_URL"},
    .limit = [](const PushContext&, const std::string& title) { return onText(Measure::Markdown, 20000, title); },
    .pace = [](const ChannelValues&) { return Pace{1.1}; },  // 60 a minute
    .send = send,
    .docs = {"PushDeer",
             "`DEER_KEY`, `DEER_URL` (your server, or its whole `…/message/push` address; default the public one)",
             "`https://api2.pushdeer.com/message/push`"},
};

}  // namespace morvane::push
