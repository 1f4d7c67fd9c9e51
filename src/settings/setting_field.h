// A reference to one field of the Settings record, by kind, so that the file
// and the environment readers walk their tables of keys with one code path.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "settings/settings.h"

namespace morvane::settings {

using SettingField = std::variant<std::optional<std::string> Settings::*,  // JD_COOKIE
                                  std::string Settings::*,                 // other texts
                                  std::optional<long long> Settings::*,    // whole numbers
                                  std::optional<double> Settings::*,       // decimals
                                  Flag Settings::*>;                       // flags

template <class... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
template <class... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

// How a flag's text reads: the file takes eight words and refuses others;
// the environment takes anything, false only for four words (flag_words.h).
enum class FlagWords { File, Environment };

// Putting one text into a field: on success the value as a console line
// shows it; on failure why, naming the key ("KEY 的值 "x" 不是整数").
struct Assignment {
  bool ok = true;
  std::string text;
};

Assignment assignSetting(Settings& settings, const SettingField& field, std::string_view name, const std::string& value,
                         FlagWords flagWords);

}  // namespace morvane::settings
