// Chronocat: the text to each QQ user and group the settings name, through
// the user's own Chronocat server, its token in a header.
#include <string_view>
#include <vector>

#include "push/channel_kit.h"
#include "push/json_body.h"
#include "text/decimal.h"
#include "text/lines.h"

namespace morvane::push {
namespace {

// CHRONOCAT_QQ: "user_id=N;group_id=M;…", each a person (chatType 1) or a
// group (2).
struct Peer {
  int chatType;
  std::string uin;
};
std::optional<std::vector<Peer>> peersOf(std::string_view setting) {
  std::vector<Peer> peers;
  for (const std::string& item : text::listItems(setting, ";")) {
    bool found = false;
    for (const auto& [prefix, chatType] : {std::pair{std::string_view("user_id="), 1}, {"group_id=", 2}}) {
      if (!std::string_view(item).starts_with(prefix)) continue;
      const auto id = text::parseWholeNumber(std::string_view(item).substr(prefix.size()));
      if (!id || *id <= 0) return std::nullopt;
      peers.push_back({chatType, std::to_string(*id)});
      found = true;
    }
    if (!found) return std::nullopt;
  }
  if (peers.empty()) return std::nullopt;
  return peers;
}

Delivery send(const PushContext& context, const Message& message) {
  const ChannelValues& channels = context.values;
  if (channels["CHRONOCAT_TOKEN"].empty()) return missingSetting(context, "Chronocat ", "CHRONOCAT_TOKEN");
  context.console.print("Chronocat服务启动");
  const auto peers = peersOf(channels["CHRONOCAT_QQ"]);
  if (!peers) return badSetting(context, "CHRONOCAT_QQ", "应为以 ; 分隔的 user_id=QQ号 或 group_id=群号");
  const std::string url = withoutFinalSlash(channels["CHRONOCAT_URL"]) + "/api/message/send";
  if (!addressUsable(context, url, "CHRONOCAT_URL", Hosting::SelfHosted)) return false;
  if (!headerSettingUsable(context, "CHRONOCAT_TOKEN", channels["CHRONOCAT_TOKEN"])) return false;
  std::size_t failed = 0;
  for (const Peer& peer : *peers) {
    net::HttpRequest request;
    request.method = net::Method::Post;
    request.plainHttp = net::PlainHttp::ToPrivateAddresses;
    request.url = url;
    request.headers = {{"Content-Type", "application/json"},
                       {"Authorization", "Bearer " + channels["CHRONOCAT_TOKEN"]}};
    nlohmann::ordered_json body;
    body["peer"] = {{"chatType", peer.chatType}, {"peerUin", peer.uin}};
    body["elements"] =
        nlohmann::ordered_json::array({{{"elementType", 1}, {"textElement", {{"content", message.text}}}}});
    request.body = spacedJson(body);
    const net::HttpResult result = context.http.send(request);
    if (result.response && result.response->status >= 200 && result.response->status < 300) continue;
    ++failed;
    context.console.print("Chronocat：发往" + std::string(peer.chatType == 1 ? " QQ " : "群 ") + peer.uin + " 失败：" +
                          failureReason(result, "message"));
  }
  context.console.print(failed == 0 ? "推送成功！" : "推送失败！");
  return failed == 0;
}

}  // namespace

extern const Channel kChronocat = {
    .name = "chronocat",
    .label = "Chronocat",
    .section = "chronocat",
    .keys = {"CHRONOCAT_URL", "CHRONOCAT_QQ", "CHRONOCAT_TOKEN"},
    .configured = [](const ChannelValues& v) { return !v["CHRONOCAT_URL"].empty() && !v["CHRONOCAT_QQ"].empty(); },
    .service = {},  // the user's own server
    // A QQ message: about 4,500 characters.
    .limit = [](const PushContext&, const std::string& title) { return onText(Measure::Utf16Units, 4000, title); },
    .pace = [](const ChannelValues&) { return Pace{1.1}; },
    .send = send,
    .docs = {"Chronocat (QQ)",
             "`CHRONOCAT_URL` (your server), `CHRONOCAT_QQ` (`user_id=QQ;group_id=GROUP;…`, one message to each), "
             "`CHRONOCAT_TOKEN` (sent as `Authorization: Bearer`)",
             "`CHRONOCAT_URL/api/message/send`"},
};

}  // namespace morvane::push
