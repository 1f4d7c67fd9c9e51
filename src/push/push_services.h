// The base addresses of the push services ("https://host[:port]", no final
// "/"): the real services unless replaced through the environment. Tokens
// and keys are never put into them; a transport failure may name the host.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "settings/settings.h"
#include "sys/environment.h"

namespace morvane::push {

struct PushServices {
  std::string telegram = "https://api.telegram.org";   // MORVANE_TELEGRAM_URL (TG_API_HOST wins)
  std::string pushplus = "https://www.pushplus.plus";  // MORVANE_PUSHPLUS_URL
  std::string bark = "https://api.day.app";            // MORVANE_BARK_URL
  std::string wecom = "https://qyapi.weixin.qq.com";   // MORVANE_WECOM_URL (also the group bot's)
  // MORVANE_SERVERCHAN_URL; empty: the host the key names (serverChanUrl).
  std::string serverchan;
  std::string dingtalk = "https://oapi.dingtalk.com";      // MORVANE_DINGTALK_URL
  std::string feishu = "https://open.feishu.cn";           // MORVANE_FEISHU_URL
  std::string ntfy = "https://ntfy.sh";                    // MORVANE_NTFY_URL (NTFY_URL wins)
  std::string pushdeer = "https://api2.pushdeer.com";      // MORVANE_PUSHDEER_URL (DEER_URL wins)
  std::string wxpusher = "https://wxpusher.zjiecode.com";  // MORVANE_WXPUSHER_URL
};

PushServices pushServicesFromEnvironment(const sys::EnvironmentLookup& lookup);

// Where a ServerChan key sends: "https://sctapi.ftqq.com/KEY.send", or for a
// key "sctp<n>t…" "https://<n>.push.ft07.com/send/KEY.send"; a replaced
// base keeps the path.
std::string serverChanUrl(const PushServices& services, const std::string& key);

// The WeCom API's base for the application and the group bot, and the name
// of the setting it came from: a panel's QYWX_ORIGIN wins over the test seam.
struct ServiceBase {
  std::string url;
  std::string_view setting;
};
ServiceBase wecomBase(const settings::Settings& settings, const PushServices& services);

// The console line refusing a base address that is not "https://...",
// naming the setting it came from (never its value), or nullopt when the
// address is an https one: tokens and reports never travel in clear.
std::optional<std::string> plainAddressRefusal(const std::string& base, std::string_view setting);

}  // namespace morvane::push
