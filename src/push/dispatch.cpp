#include "push/dispatch.h"

#include <array>
#include <string_view>
#include <utility>

#include "push/channels.h"

namespace morvane::push {
namespace {

using Channel = void (*)(run::RunContext&, const std::string&, const std::string&);

// Channel names of notify_mode and the functions that push through them.
constexpr std::array<std::pair<std::string_view, Channel>, 4> kChannels = {{
    {"pushplus", pushplus_bot},
    {"telegram_bot", telegram_bot},
    {"wecom_app", wecom_app},
    {"bark", bark_push},
}};

}  // namespace

void send(run::RunContext& context, const std::string& title, const std::string& content) {
  const std::string extended = content + "\n\n" + context.footer;
  for (const std::string& name : context.notifyMode) {
    for (const auto& [channelName, channel] : kChannels) {
      if (channelName == name) channel(context, title, extended);
    }
  }
}

}  // namespace morvane::push
