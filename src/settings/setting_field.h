// A reference to one field of the Settings record, by kind, so that the file
// and the environment readers walk their tables of keys with one code path.
#pragma once

#include <optional>
#include <string>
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

}  // namespace morvane::settings
