#include "push/dispatch.h"

#include "push/report_parts.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace morvane::push {
namespace {

// How long one message may be: the limit in the service's own measure,
// title included.
struct Limit {
  Measure measure;
  std::size_t limit;
};

// Services that state no limit get this.
constexpr Limit kDefaultLimit{Measure::Bytes, 20000};

// One row per channel: its name in notify_mode, the name people know it
// by, whether its settings are present, the function that pushes through
// it, and its limit; in dispatch order.
struct Channel {
  std::string_view name;
  std::string_view label;
  bool (*configured)(const settings::Settings&);
  bool (*send)(const PushContext&, const std::string&, const std::string&);
  Limit (*limit)(const settings::Settings&);
};

constexpr std::array<Channel, 14> kChannels = {{
    {"pushplus", "PushPlus", [](const settings::Settings& s) { return !s.PUSH_PLUS_TOKEN.empty(); }, pushplus_bot,
     [](const settings::Settings&) { return kDefaultLimit; }},
    {"telegram_bot", "Telegram",
     [](const settings::Settings& s) { return !s.TG_BOT_TOKEN.empty() && !s.TG_USER_ID.empty(); }, telegram_bot,
     [](const settings::Settings&) {
       return Limit{Measure::Utf16Units, 4096};
     }},
    // A text message is cut at 2,048 bytes; an article (with a media id)
    // takes far more.
    {"wecom_app", "企业微信", [](const settings::Settings& s) { return !s.QYWX_AM.empty(); }, wecom_app,
     [](const settings::Settings& s) {
       return std::count(s.QYWX_AM.begin(), s.QYWX_AM.end(), ',') == 4 ? kDefaultLimit : Limit{Measure::Bytes, 2048};
     }},
    // The whole push travels in the address: well under the 8 KB that
    // servers commonly take.
    {"bark", "Bark", [](const settings::Settings& s) { return !s.BARK.empty(); }, bark_push,
     [](const settings::Settings&) {
       return Limit{Measure::AddressBytes, 6000};
     }},
    {"serverchan", "ServerChan", [](const settings::Settings& s) { return !s.channels.PUSH_KEY.empty(); }, serverchan,
     [](const settings::Settings&) { return kDefaultLimit; }},
    {"wecom_bot", "企业微信机器人", [](const settings::Settings& s) { return !s.channels.QYWX_KEY.empty(); }, wecom_bot,
     [](const settings::Settings&) {
       return Limit{Measure::Bytes, 2048};
     }},
    {"dingtalk_bot", "钉钉机器人", [](const settings::Settings& s) { return !s.channels.DD_BOT_TOKEN.empty(); },
     dingtalk_bot, [](const settings::Settings&) { return kDefaultLimit; }},
    {"feishu_bot", "飞书机器人", [](const settings::Settings& s) { return !s.channels.FSKEY.empty(); }, feishu_bot,
     [](const settings::Settings&) { return kDefaultLimit; }},
    // Past 4,096 bytes ntfy keeps a message as an attachment, or refuses it.
    {"ntfy", "ntfy", [](const settings::Settings& s) { return !s.channels.NTFY_TOPIC.empty(); }, ntfy,
     [](const settings::Settings&) {
       return Limit{Measure::Bytes, 4096};
     }},
    {"gotify", "Gotify", [](const settings::Settings& s) { return !s.channels.GOTIFY_URL.empty(); }, gotify,
     [](const settings::Settings&) { return kDefaultLimit; }},
    {"pushdeer", "PushDeer", [](const settings::Settings& s) { return !s.channels.DEER_KEY.empty(); }, pushdeer,
     [](const settings::Settings&) { return kDefaultLimit; }},
    {"wxpusher", "WxPusher", [](const settings::Settings& s) { return !s.channels.WXPUSHER_APP_TOKEN.empty(); },
     wxpusher, [](const settings::Settings&) { return kDefaultLimit; }},
    // A report that travels in the address is held to Bark's measure.
    {"webhook", "Webhook", [](const settings::Settings& s) { return !s.channels.WEBHOOK_URL.empty(); }, webhook,
     [](const settings::Settings& s) {
       return s.channels.WEBHOOK_URL.find("$content") != std::string::npos ? Limit{Measure::AddressBytes, 6000}
                                                                           : kDefaultLimit;
     }},
    {"email", "邮件", [](const settings::Settings& s) { return !s.channels.SMTP_SERVER.empty(); }, email,
     [](const settings::Settings&) { return kDefaultLimit; }},
}};

// The parts of one push for a channel: the title and its separating blank
// line count against the limit.
std::vector<std::string> partsFor(const Limit& limit, const std::string& title, const std::string& content) {
  const std::size_t titleCost = costOf(title + "\n\n", limit.measure);
  const std::size_t budget = limit.limit > titleCost ? limit.limit - titleCost : 1;
  return splitReport(content, budget, limit.measure);
}

}  // namespace

std::vector<std::string> notifyMode(const settings::Settings& settings) {
  std::vector<std::string> mode;
  for (const Channel& channel : kChannels) {
    if (channel.configured(settings)) mode.emplace_back(channel.name);
  }
  return mode;
}

Pushes::Pushes(const PushContext& context, const std::vector<std::string>& notifyMode)
    : context_(context), notifyMode_(notifyMode) {}

std::vector<PushOutcome> Pushes::send(const std::string& title, const std::string& content) const {
  return deliver(title, content + "\n\n" + footer_);
}

std::vector<PushOutcome> Pushes::deliver(const std::string& title, const std::string& content) const {
  std::vector<PushOutcome> outcomes;
  for (const std::string& name : notifyMode_) {
    for (const Channel& channel : kChannels) {
      if (channel.name != name) continue;
      // Every part is sent, in order, even after one failed.
      bool sent = true;
      for (const std::string& part : partsFor(channel.limit(context_.settings), title, content)) {
        sent = channel.send(context_, title, part) && sent;
      }
      outcomes.push_back({std::string(channel.label), sent});
    }
  }
  return outcomes;
}

}  // namespace morvane::push
