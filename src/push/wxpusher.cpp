// WxPusher: a text message to the users and topics the settings name.
#include <vector>

#include "push/channel_kit.h"
#include "push/json_body.h"
#include "text/decimal.h"
#include "text/lines.h"
#include "text/utf8.h"

namespace morvane::push {
namespace {

// WeChat shows the first 20 characters of a summary.
constexpr std::size_t kSummaryCharacters = 20;

// The message's members, as both kinds of push write them.
void putMessage(nlohmann::ordered_json& body, const Message& message) {
  body["content"] = message.text;
  body["summary"] = text::firstCharacters(message.title, kSummaryCharacters);
  body["contentType"] = 1;  // text
}

Delivery post(const PushContext& context, std::string_view path, const nlohmann::ordered_json& body) {
  const std::string& base = context.service.url;
  if (!addressUsable(context, base, context.service.setting, Hosting::Public)) return false;
  net::HttpRequest request;
  request.method = net::Method::Post;
  request.url = base + std::string(path);
  request.headers = {{"Content-Type", "application/json"}};
  request.body = spacedJson(body);
  return acceptedWhenCodeIs(context, request, "WxPusher", "code", 1000);
}

// WxPusher's simple push: one request to the SPTs (simple-push tokens)
// the user named, as many as the service takes in one.
constexpr std::size_t kMostSpts = 10;

Delivery sendSimple(const PushContext& context, const Message& message) {
  const std::vector<std::string> spts = text::listItems(context.values["WXPUSHER_SPT_LIST"], ",;");
  if (spts.size() > kMostSpts) return badSetting(context, "WXPUSHER_SPT_LIST", "最多 10 个 SPT，以 , 分隔");
  nlohmann::ordered_json body;
  putMessage(body, message);
  if (spts.size() == 1) {
    body["spt"] = spts[0];
  } else {
    body["sptList"] = spts;
  }
  return post(context, "/api/send/message/simple-push", body);
}

Delivery send(const PushContext& context, const Message& message) {
  const ChannelValues& channels = context.values;
  if (!text::listItems(channels["WXPUSHER_SPT_LIST"], ",;").empty()) {
    context.console.print("WxPusher服务启动");
    if (!channels["WXPUSHER_APP_TOKEN"].empty()) {
      context.console.print("已设置 WXPUSHER_SPT_LIST：按极简推送发送，WXPUSHER_APP_TOKEN 与其接收者本次未用");
    }
    return sendSimple(context, message);
  }
  const std::vector<std::string> uids = text::listItems(channels["WXPUSHER_UIDS"], ";");
  const std::vector<std::string> topics = text::listItems(channels["WXPUSHER_TOPIC_IDS"], ";");
  if (uids.empty() && topics.empty())
    return missingSetting(context, "WxPusher ", "WXPUSHER_UIDS 与 WXPUSHER_TOPIC_IDS");
  context.console.print("WxPusher服务启动");
  nlohmann::ordered_json topicIds = nlohmann::ordered_json::array();
  for (const std::string& topic : topics) {
    const auto id = text::parseWholeNumber(topic);
    if (!id || *id <= 0) return badSetting(context, "WXPUSHER_TOPIC_IDS", "应为以 ; 分隔的正整数");
    topicIds.push_back(*id);
  }
  nlohmann::ordered_json body;
  body["appToken"] = channels["WXPUSHER_APP_TOKEN"];
  putMessage(body, message);
  body["uids"] = uids;
  body["topicIds"] = topicIds;
  return post(context, "/api/send/message", body);
}

}  // namespace

extern const Channel kWxPusher = {
    .name = "wxpusher",
    .label = "WxPusher",
    .section = "wxpusher",
    .keys = {"WXPUSHER_APP_TOKEN", "WXPUSHER_TOPIC_IDS", "WXPUSHER_UIDS", "WXPUSHER_SPT_LIST"},
    .configured =
        [](const ChannelValues& v) { return !v["WXPUSHER_APP_TOKEN"].empty() || !v["WXPUSHER_SPT_LIST"].empty(); },
    .service = {"https://wxpusher.zjiecode.com", "MORVANE_WXPUSHER_URL"},
    .limit = defaultLimit,
    .pace = [](const ChannelValues&) { return Pace{0.6}; },  // about 2 a second
    .send = send,
    .docs =
        {"WxPusher",
         "`WXPUSHER_APP_TOKEN` and `WXPUSHER_UIDS` and/or `WXPUSHER_TOPIC_IDS` (`;` between several); or "
         "`WXPUSHER_SPT_LIST`, simple-push tokens (SPT, at most 10, `,` between them), which win where both are set",
         "`https://wxpusher.zjiecode.com/api/send/message` (SPT: `…/message/simple-push`)"},
};

}  // namespace morvane::push
