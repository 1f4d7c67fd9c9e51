/*
 * Builds the complete text of a mail, headers first, then a blank line and the encoded body.
 * composeMail puts the addresses in as they stand, so its caller must first pass each through
 * isPlainMailAddress; subject and sender's name are encoded here instead.
 */
#include "push/mail_message.h"

#include <algorithm>
#include <cstdio>

#include "text/base64.h"
#include "text/encoded_word.h"

namespace morvane::push {
namespace {

constexpr std::size_t kBodyLine = 76;

std::string base64Lines(std::string_view bytes) {
  const std::string encoded = text::encodeBase64(bytes);
  std::string out;
  // 100 bytes encode to 136 characters, giving lines of 76 and 60; an empty body gives no line at
  // all.
  for (std::size_t at = 0; at < encoded.size(); at += kBodyLine) out += encoded.substr(at, kBodyLine) + "\r\n";
  return out;
}

std::string joined(const std::vector<std::string>& items, std::string_view between) {
  std::string out;
  for (const std::string& item : items) out += (out.empty() ? "" : std::string(between)) + item;
  return out;
}

}  // namespace

std::string mailDate(std::chrono::system_clock::time_point time) {
  using namespace std::chrono;
  static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
  static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // floor, unlike a cast, also rounds times before 1970 down to their own day. The system clock
  // counts in UTC, hence the fixed "+0000".
  const sys_days day = floor<days>(time);
  const year_month_day date{day};
  const hh_mm_ss clock{floor<seconds>(time - day)};
  // A date with a four-digit year takes at most 31 characters and the final null.
  char text[40];
  std::snprintf(text, sizeof text, "%s, %u %s %d %02d:%02d:%02d +0000", kDays[weekday{day}.c_encoding()],
                static_cast<unsigned>(date.day()), kMonths[static_cast<unsigned>(date.month()) - 1],
                static_cast<int>(date.year()), static_cast<int>(clock.hours().count()),
                static_cast<int>(clock.minutes().count()), static_cast<int>(clock.seconds().count()));
  return text;
}

bool isPlainMailAddress(std::string_view address) {
  const auto at = address.find('@');
  // The second search refuses "a@b@c"; the tests before it refuse "@b" and "a@".
  if (at == std::string_view::npos || at == 0 || at + 1 == address.size() ||
      address.find('@', at + 1) != std::string_view::npos) {
    return false;
  }
  return std::all_of(address.begin(), address.end(), [](char c) {
    // Where char is signed, UTF-8 bytes from 0x80 up would compare as negative and fail the test
    // below; as unsigned they pass.
    const auto byte = static_cast<unsigned char>(c);
    return byte > 0x20 && byte != 0x7F && std::string_view("\"(),:;<>[\\]").find(c) == std::string_view::npos;
  });
}

std::string composeMail(const MailParts& parts) {
  const std::string from =
      parts.fromName.empty() ? parts.from : text::mailDisplayName(parts.fromName) + " <" + parts.from + ">";
  // One recipient a line: many of them stay within a header line's 998
  // characters.
  return "From: " + from + "\r\nTo: " + joined(parts.to, ",\r\n ") +
         "\r\nSubject: " + text::foldedHeaderText(parts.subject) + "\r\nDate: " + mailDate(parts.date) +
         "\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\n"
         "Content-Transfer-Encoding: base64\r\n\r\n" +
         base64Lines(parts.body);
}

}  // namespace morvane::push
