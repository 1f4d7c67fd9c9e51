#include "settings/setting_field.h"

#include "text/decimal.h"
#include "text/flag_words.h"

namespace morvane::settings {

Assignment assignSetting(Settings& settings, const Key& key, const std::string& value, FlagWords flagWords) {
  const auto refusal = [&](const char* what) {
    return Assignment{false, std::string(key.name) + " 的值 \"" + value + "\" " + what};
  };
  return std::visit(Overloaded{
                        [&](std::optional<std::string> Settings::*f) -> Assignment {
                          settings.*f = value;
                          return {};
                        },
                        [&](InChannels) -> Assignment {
                          settings.channels[std::string(storedAs(key))] = value;
                          return {};
                        },
                        [&](std::optional<long long> Settings::*f) -> Assignment {
                          const auto number = text::parseWholeNumber(value);
                          if (!number) return refusal("不是整数");
                          settings.*f = number;
                          return {true, std::to_string(*number)};
                        },
                        [&](std::optional<double> Settings::*f) -> Assignment {
                          const auto number = text::parseDecimal(value);
                          if (!number) return refusal("不是数字");
                          settings.*f = number;
                          return {true, text::formatDecimal(*number)};
                        },
                        [&](Flag Settings::*f) -> Assignment {
                          const std::optional<bool> flag = flagWords == FlagWords::File
                                                               ? text::readFlagWord(value)
                                                               : std::optional(text::getBool(value));
                          if (!flag) return refusal("不是开关值（true/false）");
                          settings.*f = flagOf(*flag);
                          return {true, *flag ? "True" : "False"};
                        },
                    },
                    key.field);
}

bool isUnsetFalseOrZero(const Settings& settings, const Key& key) {
  return std::visit(Overloaded{
                        [&](std::optional<std::string> Settings::*f) { return !(settings.*f).has_value(); },
                        [&](InChannels) {
                          const auto found = settings.channels.find(storedAs(key));
                          return found == settings.channels.end() || found->second.empty();
                        },
                        [&](std::optional<long long> Settings::*f) { return (settings.*f).value_or(0) == 0; },
                        [&](std::optional<double> Settings::*f) { return (settings.*f).value_or(0) == 0; },
                        [&](Flag Settings::*f) { return !isTrue(settings.*f); },
                    },
                    key.field);
}

std::optional<std::string> shownValue(const Settings& settings, const Key& key) {
  auto shown = std::visit(Overloaded{
                              [&](std::optional<std::string> Settings::*f) { return settings.*f; },
                              [&](InChannels) -> std::optional<std::string> {
                                const auto found = settings.channels.find(storedAs(key));
                                if (found == settings.channels.end() || found->second.empty()) return std::nullopt;
                                return found->second;
                              },
                              [&](std::optional<long long> Settings::*f) -> std::optional<std::string> {
                                if (!(settings.*f)) return std::nullopt;
                                return std::to_string(*(settings.*f));
                              },
                              [&](std::optional<double> Settings::*f) -> std::optional<std::string> {
                                if (!(settings.*f)) return std::nullopt;
                                return text::formatDecimal(*(settings.*f));
                              },
                              [&](Flag Settings::*f) -> std::optional<std::string> {
                                if (settings.*f == Flag::Unset) return std::nullopt;
                                return std::string(isTrue(settings.*f) ? "true" : "false");
                              },
                          },
                          key.field);
  // An empty text is set all the same (the file's `JD_COOKIE =`), and says
  // so: "已设置" would promise a value.
  if (shown && shown->empty()) return std::string("空");
  if (shown && !key.lineShowsValue) return std::string("已设置");
  return shown;
}

}  // namespace morvane::settings
