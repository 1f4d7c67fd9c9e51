// Non-ASCII text in a header that takes ASCII only (an ntfy Title, a mail
// Subject): an RFC 2047 encoded word.
#pragma once

#include <string>
#include <string_view>

namespace morvane::text {

// Printable ASCII that holds no "=?" as it is; anything else as
// "=?UTF-8?B?<Base64>?=".
std::string headerText(std::string_view utf8);

// For a mail header: the same, but text to encode is split into words of at
// most 75 characters each, between whole characters, on lines of their own
// (CRLF and a blank between them), as RFC 2047 asks.
std::string foldedHeaderText(std::string_view utf8);

// The same as encoded words whatever the text (for a name that must not be
// read as anything else).
std::string encodedWords(std::string_view utf8);

// A mail address's display name ("Name <a@b>"): a quoted string when it is
// short printable ASCII, else folded encoded words; either way a "," or a
// "<…>" in it never reads as another mailbox.
std::string mailDisplayName(std::string_view utf8);

}  // namespace morvane::text
