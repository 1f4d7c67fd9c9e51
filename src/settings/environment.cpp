#include "settings/environment.h"

#include <string_view>

#include "settings/keys.h"
#include "settings/setting_field.h"
#include "text/utf8.h"

namespace morvane::settings {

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
  return std::nullopt;
}

}  // namespace morvane::settings
