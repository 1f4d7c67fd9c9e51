#include "settings/environment.h"

#include <string_view>

#include "settings/keys.h"
#include "settings/setting_field.h"
#include "text/ascii.h"
#include "text/utf8.h"

namespace morvane::settings {
namespace {

// A Bark setting (BARK or BARK_PUSH, from the file or the environment) that
// is a whole "https://host[:port]/key" address, as panels keep it, gives
// the Bark server and the key apart; one that is no address is the key
// alone. The scheme may be written in any letter case: an address must
// never travel to the default server as a key.
void splitBarkAddress(Settings& settings) {
  std::string& bark = settings.channels["BARK"];
  for (const std::string_view scheme : {"https://", "http://"}) {
    if (!text::equalsIgnoringAsciiCase(std::string_view(bark).substr(0, scheme.size()), scheme)) continue;
    const std::size_t slash = bark.find('/', scheme.size());
    std::string key = slash == std::string::npos ? "" : bark.substr(slash + 1);
    while (key.ends_with('/')) key.pop_back();
    settings.channels["BARK_URL"] = bark.substr(0, slash);
    bark = key;
    return;
  }
}

}  // namespace

std::optional<std::string> applyEnvironment(Settings& settings, const EnvironmentLookup& lookup,
                                            console::Console& console) {
  for (const std::string_view name : kEnvironmentOrder) {
    const Key& key = *keyNamed(name);
    if (!key.aliasOf.empty() && !lookup(std::string(key.aliasOf)).value_or("").empty()) continue;
    const auto value = lookup(std::string(key.name));
    if (!value) continue;
    if (text::countCodePoints(*value) > key.takenWhenLongerThan) {
      const Assignment result = assignSetting(settings, key, *value, FlagWords::Environment);
      if (!result.ok) return "环境变量 " + result.text;
      console.print(key.lineShowsValue ? std::string(key.line) + " " + result.text : std::string(key.line));
    } else if (key.fallback && isUnsetFalseOrZero(settings, key)) {
      assignSetting(settings, key, std::string(*key.fallback), FlagWords::Environment);
    }
  }
  splitBarkAddress(settings);
  return std::nullopt;
}

}  // namespace morvane::settings
