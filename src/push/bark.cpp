// Bark: the fourth channel of [main], the whole message in the address.
#include "push/channel_kit.h"
#include "push/service_addresses.h"
#include "text/json.h"
#include "text/percent.h"

namespace morvane::push {
namespace {

// The server of a whole BARK_PUSH address wins over the channel's service.
bool ownServer(const PushContext& context) { return !context.values["BARK_URL"].empty(); }
const std::string& baseOf(const PushContext& context) {
  return ownServer(context) ? context.values["BARK_URL"] : context.service.url;
}

std::string barkAddress(const PushContext& context, const std::string& title, const std::string& content) {
  // The key and title go in as they are (the client encodes what may not
  // stand in an address); the content is encoded here so that it stays one
  // path segment.
  return baseOf(context) + "/" + context.values["BARK"] + "/" + title + "/" + text::queryEncode(content);
}

Delivery send(const PushContext& context, const Message& message) {
  console::Console& out = context.console;
  if (context.values["BARK"].empty()) {
    out.print("bark服务的bark_token未设置!!\n取消推送");
    return false;
  }
  out.print("bark服务启动");
  if (const auto refusal =
          plainAddressRefusal(baseOf(context), ownServer(context) ? "BARK_PUSH" : context.service.setting)) {
    out.print(*refusal);
    out.print("Bark推送失败！");
    return false;
  }
  net::HttpRequest request;
  request.url = barkAddress(context, message.title, message.content);
  const net::HttpResult result = context.http.send(request);
  const auto answer = result.response ? text::parseJson(result.response->body) : std::nullopt;
  const text::Json* code = answer ? text::memberAt(*answer, {"code"}) : nullptr;
  if (code != nullptr && code->is_number() && *code == 200) {
    out.print("推送成功！");
    return true;
  }
  if (result.response) {
    if (Delivery tooFast = refused(*result.response, answer); tooFast.tooFast) return tooFast;
  }
  if (code == nullptr) {
    out.print(!result.response ? result.error : "Bark 的应答中没有 code");
    out.print("Bark推送失败！");
    return false;
  }
  out.print("推送失败！");
  return false;
}

}  // namespace

extern const Channel kBark = {
    .name = "bark",
    .label = "Bark",
    .section = "main",
    .keys = {"BARK", "BARK_URL"},
    .configured = [](const ChannelValues& v) { return !v["BARK"].empty(); },
    .service = {"https://api.day.app", "MORVANE_BARK_URL"},  // a BARK_PUSH address wins
    // Measured on the address before the transport encodes what may not
    // stand in one.
    .limit =
        [](const PushContext& context, const std::string& title) {
          return Limit{Measure::QueryEncoded, kAddressBytes,
                       text::percentEncodeAddress(barkAddress(context, title, "")).size()};
        },
    .pace = [](const ChannelValues&) { return Pace{}; },
    .send = send,
    .docs = {"Bark", "`BARK` (or `BARK_PUSH`)", "`https://api.day.app/KEY/…`"},
};

}  // namespace morvane::push
