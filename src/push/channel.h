// A push channel: everything the program knows of one, in one row of the
// channel table (channel_table.h), defined in the channel's own file. A
// channel sends one message, reports its outcome on the console and returns
// it (whether the service accepted it, or said that messages came too
// fast), never prints or stores a token, key or secret, and never stops the
// run. Main thread.
#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>

#include "console/clock.h"
#include "console/console.h"
#include "net/http_client.h"
#include "net/mail_client.h"
#include "push/delivery.h"
#include "push/pacing.h"
#include "push/report_parts.h"

namespace morvane::push {

// A service's base address ("https://host[:port]", no final "/") and the
// setting it came from, which a refusal names (never the address).
struct ServiceBase {
  std::string url;
  std::string_view setting;
};

// One channel's own settings, by key: the keys its row names, and no other.
class ChannelValues {
 public:
  // The value; empty when unset.
  const std::string& operator[](std::string_view key) const;
  void set(std::string_view key, std::string value);

 private:
  std::map<std::string, std::string, std::less<>> values_;
};

// What a channel is given for one message: its own settings and service,
// the transports, the console for its outcome and the clock that dates a
// signature or a mail. Nothing of the other channels' settings, nor of the
// accounts.
struct PushContext {
  // The channel's own settings (the keys its row names) and its service
  // (its row's address, or the one its MORVANE_<SERVICE>_URL names).
  ChannelValues values;
  ServiceBase service;
  net::HttpClient& http;
  console::Console& console;
  console::Clock& clock;
  net::MailClient* mail = nullptr;  // none: e-mail cannot be sent
};

// One message as a channel sends it.
struct Message {
  const std::string& title;
  const std::string& content;  // the report, or one part of it
  const std::string& text;     // the title, a blank line, the content (withTitle)
};

// The title and the content as one text, as most services take them.
std::string withTitle(std::string_view title, std::string_view content);

// A channel's service: its real address and the environment variable that
// replaces it (MORVANE_<SERVICE>_URL, the tests' and the sandbox's seam);
// both empty for a channel that sends only where its settings say.
struct Service {
  std::string_view address;
  std::string_view variable;
  // The channel's own setting that names the user's server instead
  // (NTFY_URL), which wins where set; either address has its final "/"
  // left out. Empty: none.
  std::string_view setting = {};
};

// How long one message may be, measured in what the service limits: the
// text, the address or the body as sent. `overhead` is what the message
// costs without its content (title, address, JSON around it); the content
// stands `copies` times in what is limited.
struct Limit {
  Measure measure;
  std::size_t limit;
  std::size_t overhead;
  std::size_t copies = 1;
};

// A limit on the text with its title.
Limit onText(Measure measure, std::size_t limit, const std::string& title);
// Services that state no limit get 20,000 bytes of text.
Limit defaultLimit(const PushContext& context, const std::string& title);
// A whole push that travels in an address is held well under the 8 KB that
// servers commonly take, the address counted as it is sent.
inline constexpr std::size_t kAddressBytes = 6000;

struct Channel {
  std::string_view name;   // in notify_mode
  std::string_view label;  // the name people know it by
  // Its section in MorvaneConfig.ini ("main" for the first four) and its
  // keys there, which are also the environment's names for them (the four's
  // are read with the other keys of [main]).
  std::string_view section;
  std::array<std::string_view, 10> keys;
  // A key of [main] it reads as well (the WeCom API's address).
  std::string_view mainKey = {};
  // Its settings are present: it is in notify_mode. Decided here alone; a
  // channel that sends checks only what it needs beyond this.
  bool (*configured)(const ChannelValues&);
  Service service;
  Limit (*limit)(const PushContext&, const std::string& title);
  // The interval its service documents between two messages, with a margin
  // for the time a request takes to arrive.
  Pace (*pace)(const ChannelValues&);
  Delivery (*send)(const PushContext&, const Message&);
  // Its start line follows a blank line (the WeCom application
  // prints none).
  bool blankLineFirst = true;
  // What the pages say of it (tools/facts.cpp writes the channels' table
  // of docs/channels.md and the sample's sections from these): the name
  // people know it by in English, its settings with their defaults and
  // ranges, where it sends, and the sample's value of each key (in the
  // order of `keys`; empty: none).
  struct Docs {
    std::string_view name;
    std::string_view settings;
    std::string_view sentTo;
    std::array<std::string_view, 10> samples = {};
  } docs;
};

}  // namespace morvane::push
