// A mail message as the e-mail channel sends it: UTF-8 text, its subject
// and sender's name as RFC 2047 words, its body in Base64 (whatever the
// server's 8-bit support, and no line too long), CRLF line ends. Pure.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::push {

struct MailParts {
  std::string fromName;  // may be empty
  std::string from;
  std::vector<std::string> to;
  std::string subject;
  std::string body;
  std::chrono::system_clock::time_point date;
};

std::string composeMail(const MailParts& parts);

// An address a header and an SMTP command can carry as it is: one "@" with
// text on both sides, and no blank, control character, quote, comma,
// semicolon or angle bracket.
bool isPlainMailAddress(std::string_view address);

// "Wed, 16 Dec 2026 18:00:00 +0000".
std::string mailDate(std::chrono::system_clock::time_point time);

}  // namespace morvane::push
