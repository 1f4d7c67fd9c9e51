// Text from outside (nicknames, card and prize names, messages, the notice)
// made safe to print and to write into record files: control characters,
// which a terminal obeys (clearing the screen, setting the window title),
// are replaced by U+FFFD. Pure; safe from any thread.
#pragma once

#include <string>
#include <string_view>

namespace morvane::text {

enum class Layout {
  Drop,  // line breaks and tabs are replaced too: one line of text
  Keep,  // line breaks and tabs stay: a text of several lines
};

// `text` (UTF-8) with every C0 control character, DEL and C1 control
// character replaced by U+FFFD, but for line breaks and tabs under
// Layout::Keep.
std::string printable(std::string_view text, Layout layout = Layout::Drop);

}  // namespace morvane::text
