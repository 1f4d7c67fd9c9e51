#include "settings/environment.h"

#include <array>
#include <string_view>

#include "settings/setting_field.h"
#include "text/ascii.h"
#include "text/utf8.h"

namespace morvane::settings {
namespace {

struct EnvironmentKey {
  std::string_view name;
  SettingField field;
  std::size_t longerThan;                       // taken when the value has more code points
  std::string_view line;                        // printed when taken
  bool printsValue;                             // the value follows the line after a blank
  std::optional<std::string_view> defaultText;  // converted like a value
  // A panel's name for the variable named here, which wins when
  // both are given (an empty one counts as not given); empty for the
  // program's own names.
  std::string_view standsFor = {};
};

// The order in which the variables are examined.
const std::array<EnvironmentKey, 21> kEnvironmentKeys = {{
    {"JD_COOKIE", &Settings::JD_COOKIE, 10, "已获取并使用Env环境 Cookie", false, std::nullopt},
    {"openCardBean", &Settings::openCardBean, 0, "已获取并使用Env环境 openCardBean:", true, "0"},
    {"Concurrent", &Settings::Concurrent, 1, "已获取并使用Env环境 Concurrent", true, "True"},
    {"sleepNum", &Settings::sleepNum, 0, "已获取并使用Env环境 sleepNum:", true, "0"},
    {"printlog", &Settings::printlog, 1, "已获取并使用Env环境 printlog:", true, "True"},
    {"record", &Settings::record, 1, "已获取并使用Env环境 record:", true, "True"},
    {"onlyRecord", &Settings::onlyRecord, 1, "已获取并使用Env环境 onlyRecord:", true, "False"},
    {"memory", &Settings::memory, 1, "已获取并使用Env环境 memory:", true, "True"},
    {"isRemoteSid", &Settings::isRemoteSid, 1, "已获取并使用Env环境 isRemoteSid:", true, "True"},
    {"TG_BOT_TOKEN", &Settings::TG_BOT_TOKEN, 1, "已获取并使用Env环境 TG_BOT_TOKEN", false, std::nullopt},
    {"TG_USER_ID", &Settings::TG_USER_ID, 1, "已获取并使用Env环境 TG_USER_ID", false, std::nullopt},
    {"TG_PROXY_IP", &Settings::TG_PROXY_IP, 1, "已获取并使用Env环境 TG_PROXY_IP", false, std::nullopt},
    {"TG_PROXY_HOST", &Settings::TG_PROXY_IP, 1, "已获取并使用Env环境 TG_PROXY_HOST", false, std::nullopt,
     "TG_PROXY_IP"},
    {"TG_PROXY_PORT", &Settings::TG_PROXY_PORT, 1, "已获取并使用Env环境 TG_PROXY_PORT", false, ""},
    {"TG_PROXY_AUTH", &Settings::TG_PROXY_AUTH, 1, "已获取并使用Env环境 TG_PROXY_AUTH", false, std::nullopt},
    {"TG_API_HOST", &Settings::TG_API_HOST, 1, "已获取并使用Env环境 TG_API_HOST", false, std::nullopt},
    {"PUSH_PLUS_TOKEN", &Settings::PUSH_PLUS_TOKEN, 1, "已获取并使用Env环境 PUSH_PLUS_TOKEN", false, std::nullopt},
    {"QYWX_AM", &Settings::QYWX_AM, 1, "已获取并使用Env环境 QYWX_AM", false, std::nullopt},
    {"QYWX_ORIGIN", &Settings::QYWX_ORIGIN, 1, "已获取并使用Env环境 QYWX_ORIGIN", false, std::nullopt},
    {"BARK", &Settings::BARK, 1, "已获取并使用Env环境 BARK", false, std::nullopt},
    {"BARK_PUSH", &Settings::BARK, 1, "已获取并使用Env环境 BARK_PUSH", false, std::nullopt, "BARK"},
}};

// A Bark setting (BARK or BARK_PUSH, from the file or the environment) that
// is a whole "https://host[:port]/key" address, as panels keep it, gives
// the Bark server and the key apart; one that is no address is the key
// alone. The scheme may be written in any letter case: an address must
// never travel to the default server as a key.
void splitBarkAddress(Settings& settings) {
  for (const std::string_view scheme : {"https://", "http://"}) {
    if (!text::equalsIgnoringAsciiCase(std::string_view(settings.BARK).substr(0, scheme.size()), scheme)) continue;
    const std::size_t slash = settings.BARK.find('/', scheme.size());
    std::string key = slash == std::string::npos ? "" : settings.BARK.substr(slash + 1);
    while (key.ends_with('/')) key.pop_back();
    settings.BARK_URL = settings.BARK.substr(0, slash);
    settings.BARK = key;
    return;
  }
}

}  // namespace

const std::string* mainText(const Settings& settings, std::string_view name) {
  if (name == "BARK_URL") return &settings.BARK_URL;
  for (const EnvironmentKey& key : kEnvironmentKeys) {
    if (key.name != name || !key.standsFor.empty()) continue;
    if (const auto* field = std::get_if<std::string Settings::*>(&key.field)) return &(settings.**field);
  }
  return nullptr;
}

namespace {

// Unset, false or zero: the states in which a default may step in.
bool isUnsetFalseOrZero(const Settings& settings, const SettingField& field) {
  return std::visit(Overloaded{
                        [&](std::optional<std::string> Settings::*f) { return !(settings.*f).has_value(); },
                        [&](std::string Settings::*f) { return (settings.*f).empty(); },
                        [&](std::optional<long long> Settings::*f) { return (settings.*f).value_or(0) == 0; },
                        [&](std::optional<double> Settings::*f) { return (settings.*f).value_or(0) == 0; },
                        [&](Flag Settings::*f) { return !isTrue(settings.*f); },
                    },
                    field);
}

}  // namespace

std::optional<std::string> applyEnvironment(Settings& settings, const EnvironmentLookup& lookup,
                                            console::Console& console) {
  for (const EnvironmentKey& key : kEnvironmentKeys) {
    if (!key.standsFor.empty() && !lookup(std::string(key.standsFor)).value_or("").empty()) continue;
    const auto value = lookup(std::string(key.name));
    if (!value) continue;
    if (text::countCodePoints(*value) > key.longerThan) {
      const Assignment result = assignSetting(settings, key.field, key.name, *value, FlagWords::Environment);
      if (!result.ok) return "环境变量 " + result.text;
      console.print(key.printsValue ? std::string(key.line) + " " + result.text : std::string(key.line));
    } else if (key.defaultText && isUnsetFalseOrZero(settings, key.field)) {
      assignSetting(settings, key.field, key.name, std::string(*key.defaultText), FlagWords::Environment);
    }
  }
  splitBarkAddress(settings);
  return std::nullopt;
}

}  // namespace morvane::settings
