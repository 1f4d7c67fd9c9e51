// A user's text put into markup so that it shows as written: in Markdown
// (ServerChan, PushDeer) and in HTML (WeCom's articles). Nothing in the text
// becomes markup: a nickname with "*", "_", "<b>" or "#" shows as typed.
#pragma once

#include <string>
#include <string_view>

namespace morvane::text {

// The text as Markdown: every line break doubled (a single one is no break
// there), and each character that could start markup escaped with a
// backslash: \ ` * _ [ ] < > # | ~ & everywhere, and - + = and a number's
// "." or ")" at the start of a line; blanks at the start of a line, which
// would make code of it, written as &nbsp;.
std::string markdownText(std::string_view text);

// The text as HTML: & < > " and ' written as entities, and each line break
// as <br/>.
std::string htmlText(std::string_view text);

}  // namespace morvane::text
