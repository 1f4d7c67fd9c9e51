// Bark: the fourth channel of [main], the whole message in the address, with
// the options the panel's helper reads as the address's query.
#include <array>
#include <utility>

#include "push/channel_kit.h"
#include "push/service_addresses.h"
#include "text/ascii.h"
#include "text/json.h"
#include "text/percent.h"

namespace morvane::push {
namespace {

// Where a push goes: BARK (or BARK_PUSH) is the key, or (as panels keep it)
// a whole "https://host[:port]/key" address, which names the server too.
// The scheme may be written in any letter case: an address must never
// travel to the default server as a key.
struct Target {
  std::string server;  // empty: the channel's service
  std::string key;
};
Target targetOf(const std::string& bark) {
  for (const std::string_view scheme : {"https://", "http://"}) {
    if (!text::equalsIgnoringAsciiCase(std::string_view(bark).substr(0, scheme.size()), scheme)) continue;
    const std::size_t slash = bark.find('/', scheme.size());
    std::string key = slash == std::string::npos ? "" : bark.substr(slash + 1);
    while (key.ends_with('/')) key.pop_back();
    return {bark.substr(0, slash), key};
  }
  return {"", bark};
}

// The helper's options, each the query parameter Bark documents.
constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kOptions = {{
    {"BARK_GROUP", "group"},
    {"BARK_SOUND", "sound"},
    {"BARK_ICON", "icon"},
    {"BARK_LEVEL", "level"},
    {"BARK_URL", "url"},
    {"BARK_ARCHIVE", "isArchive"},
}};

std::string optionsQuery(const ChannelValues& values) {
  std::string query;
  for (const auto& [key, parameter] : kOptions) {
    const std::string& value = values[key];
    if (value.empty()) continue;
    query += query.empty() ? "?" : "&";
    query += std::string(parameter) + "=" + text::queryEncode(value);
  }
  return query;
}

std::string barkAddress(const PushContext& context, const std::string& title, const std::string& content) {
  const Target target = targetOf(context.values["BARK"]);
  // The key and title go in as they are (the client encodes what may not
  // stand in an address); the content is encoded here so that it stays one
  // path segment.
  return (target.server.empty() ? context.service.url : target.server) + "/" + target.key + "/" + title + "/" +
         text::queryEncode(content) + optionsQuery(context.values);
}

Delivery send(const PushContext& context, const Message& message) {
  console::Console& out = context.console;
  const Target target = targetOf(context.values["BARK"]);
  if (target.key.empty()) {
    out.print("bark服务的bark_token未设置!!\n取消推送");
    return false;
  }
  out.print("bark服务启动");
  const bool own = !target.server.empty();
  if (const auto refusal =
          plainAddressRefusal(own ? target.server : context.service.url, own ? "BARK_PUSH" : context.service.setting)) {
    out.print(*refusal);
    out.print("Bark推送失败！");
    return false;
  }
  if (const std::string& level = context.values["BARK_LEVEL"];
      !level.empty() && level != "active" && level != "timeSensitive" && level != "passive" && level != "critical") {
    out.print("BARK_LEVEL 应为 active、timeSensitive、passive 或 critical");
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
    .keys = {"BARK", "BARK_GROUP", "BARK_SOUND", "BARK_ICON", "BARK_LEVEL", "BARK_URL", "BARK_ARCHIVE"},
    .configured = [](const ChannelValues& v) { return !v["BARK"].empty(); },
    .service = {"https://api.day.app", "MORVANE_BARK_URL"},  // a whole BARK_PUSH address wins
    // Measured on the address before the transport encodes what may not
    // stand in one.
    .limit =
        [](const PushContext& context, const std::string& title) {
          return Limit{Measure::QueryEncoded, kAddressBytes,
                       text::percentEncodeAddress(barkAddress(context, title, "")).size()};
        },
    .pace = [](const ChannelValues&) { return Pace{}; },
    .send = send,
    .docs = {"Bark",
             "`BARK` (or `BARK_PUSH`: the key, or a whole `https://host/KEY` address); the panel's options "
             "`BARK_GROUP`, `BARK_SOUND`, `BARK_ICON`, `BARK_LEVEL` (active, timeSensitive, passive or critical), "
             "`BARK_URL` (opened when the notification is tapped), `BARK_ARCHIVE` (1 keeps it, 0 does not), sent as "
             "the address's `group`, `sound`, `icon`, `level`, `url` and `isArchive`",
             "`https://api.day.app/KEY/…`"},
};

}  // namespace morvane::push
