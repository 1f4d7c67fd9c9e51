// The console echo: the push written on the console, for a run whose output
// is kept (a panel's log) and that wants the report there too.
#include "push/channel_kit.h"
#include "text/flag_words.h"

namespace morvane::push {
namespace {

Delivery send(const PushContext& context, const Message& message) {
  context.console.print("控制台服务启动");
  context.console.print(message.text);
  context.console.print("推送成功！");
  return true;
}

}  // namespace

extern const Channel kConsoleEcho = {
    .name = "console",
    .label = "控制台",
    .section = "console",
    .keys = {"CONSOLE"},
    .configured = [](const ChannelValues& v) { return text::readFlagWord(v["CONSOLE"]).value_or(false); },
    .service = {},
    .limit = defaultLimit,
    .pace = [](const ChannelValues&) { return Pace{}; },
    .send = send,
    .docs = {"Console", "`CONSOLE` (true: the push is written on the console as well)", "the console", {"false"}},
};

}  // namespace morvane::push
