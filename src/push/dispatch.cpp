#include "push/dispatch.h"

#include <array>
#include <string_view>

namespace morvane::push {
namespace {

// One row per channel: its name in notify_mode, whether its settings are
// present, and the function that pushes through it; in dispatch order.
struct Channel {
  std::string_view name;
  bool (*configured)(const settings::Settings&);
  void (*send)(const PushContext&, const std::string&, const std::string&);
};

constexpr std::array<Channel, 4> kChannels = {{
    {"pushplus", [](const settings::Settings& s) { return !s.PUSH_PLUS_TOKEN.empty(); }, pushplus_bot},
    {"telegram_bot", [](const settings::Settings& s) { return !s.TG_BOT_TOKEN.empty() && !s.TG_USER_ID.empty(); },
     telegram_bot},
    {"wecom_app", [](const settings::Settings& s) { return !s.QYWX_AM.empty(); }, wecom_app},
    {"bark", [](const settings::Settings& s) { return !s.BARK.empty(); }, bark_push},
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

void Pushes::send(const std::string& title, const std::string& content) const {
  const std::string extended = content + "\n\n" + footer_;
  for (const std::string& name : notifyMode_) {
    for (const Channel& channel : kChannels) {
      if (channel.name == name) channel.send(context_, title, extended);
    }
  }
}

}  // namespace morvane::push
