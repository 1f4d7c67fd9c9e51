#include "settings/environment.h"

#include <string_view>

#include "settings/keys.h"
#include "settings/setting_field.h"
#include "text/utf8.h"

namespace morvane::settings {

std::optional<std::string> applyEnvironment(Settings& settings, const EnvironmentLookup& lookup,
                                            console::Console& console, std::vector<VariableOutcome>* outcomes) {
  const auto note = [&](const Key& key, VariableOutcome::What what, std::size_t characters) {
    if (outcomes != nullptr) outcomes->push_back({key.name, what, characters, key.takenWhenLongerThan});
  };
  for (const std::string_view name : kEnvironmentOrder) {
    const Key& key = *keyNamed(name);
    if (!key.aliasOf.empty() && !lookup(std::string(key.aliasOf)).value_or("").empty()) continue;
    const auto value = lookup(std::string(key.name));
    if (!value) continue;
    const std::size_t characters = text::countCodePoints(*value);
    if (characters > key.takenWhenLongerThan) {
      const Assignment result = assignSetting(settings, key, *value, FlagWords::Environment);
      if (!result.ok) return "环境变量 " + result.text;
      console.print(key.lineShowsValue ? std::string(key.line) + " " + result.text : std::string(key.line));
      note(key, VariableOutcome::What::Taken, characters);
    } else if (key.fallback && isUnsetFalseOrZero(settings, key)) {
      assignSetting(settings, key, std::string(*key.fallback), FlagWords::Environment);
      note(key, VariableOutcome::What::TooShortDefault, characters);
    } else {
      note(key, VariableOutcome::What::TooShortIgnored, characters);
    }
  }
  return std::nullopt;
}

}  // namespace morvane::settings
