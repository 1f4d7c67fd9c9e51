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

// printable(name) without the invisible characters that make a file name
// read other than it is: the direction marks, embeddings, overrides and
// isolates (U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069) and the
// zero-width characters (U+200B to U+200D).
std::string printableFileName(std::string_view name);

}  // namespace morvane::text
