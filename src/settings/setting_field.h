// Putting one text into the setting of a key's row (keys.h), by its kind,
// so that the file's and the environment's readers walk the key table with
// one code path.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "settings/keys.h"
#include "settings/settings.h"

namespace morvane::settings {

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

Assignment assignSetting(Settings& settings, const Key& key, const std::string& value, FlagWords flagWords);

// Unset, false or zero (an empty text): the states in which the
// environment's fallback steps in.
bool isUnsetFalseOrZero(const Settings& settings, const Key& key);

// The value a key's setting holds, as --check shows it; nothing when unset.
// A secret (a key whose line never shows its value: the cookies, the
// tokens) is shown as "已设置" only.
std::optional<std::string> shownValue(const Settings& settings, const Key& key);

}  // namespace morvane::settings
