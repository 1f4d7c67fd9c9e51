/*
 * Lists the push channels whose settings are filled in, in a fixed order; the list is empty when
 * none is.
 */
#include "settings/settings.h"

namespace morvane::settings {

std::vector<std::string> buildNotifyMode(const Settings& settings) {
  std::vector<std::string> mode;
  if (!settings.PUSH_PLUS_TOKEN.empty()) mode.emplace_back("pushplus");
  // A token without a chat id adds nothing.
  if (!settings.TG_BOT_TOKEN.empty() && !settings.TG_USER_ID.empty()) mode.emplace_back("telegram_bot");
  if (!settings.QYWX_AM.empty()) mode.emplace_back("wecom_app");
  if (!settings.BARK.empty()) mode.emplace_back("bark");
  return mode;
}

}  // namespace morvane::settings
