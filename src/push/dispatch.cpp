#include "push/dispatch.h"

#include <array>
#include <string_view>

namespace morvane::push {
namespace {

// One row per channel: its name in notify_mode, the name people know it
// by, whether its settings are present, and the function that pushes
// through it; in dispatch order.
struct Channel {
  std::string_view name;
  std::string_view label;
  bool (*configured)(const settings::Settings&);
  bool (*send)(const PushContext&, const std::string&, const std::string&);
};

constexpr std::array<Channel, 4> kChannels = {{
    {"pushplus", "PushPlus", [](const settings::Settings& s) { return !s.PUSH_PLUS_TOKEN.empty(); }, pushplus_bot},
    {"telegram_bot", "Telegram",
     [](const settings::Settings& s) { return !s.TG_BOT_TOKEN.empty() && !s.TG_USER_ID.empty(); }, telegram_bot},
    {"wecom_app", "企业微信", [](const settings::Settings& s) { return !s.QYWX_AM.empty(); }, wecom_app},
    {"bark", "Bark", [](const settings::Settings& s) { return !s.BARK.empty(); }, bark_push},
}};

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
      if (channel.name == name)
        outcomes.push_back({std::string(channel.label), channel.send(context_, title, content)});
    }
  }
  return outcomes;
}

}  // namespace morvane::push
