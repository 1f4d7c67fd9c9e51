// Push dispatch: one title and text to every channel of notify_mode, in
// order, with the notice's footer; split into parts where it passes a
// channel's limit, and paced as each service asks (pacing.h). A channel
// whose waits and failed requests would take more than kMaxWaitSeconds in
// one push stops there, and one whose request timed out sends no more of
// that push; each says how many parts it did not send. Main thread. A
// failed push never stops the run.
#pragma once

#include <array>

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "push/channel.h"
#include "push/pacing.h"
#include "push/service_addresses.h"

namespace morvane::push {

// Every setting of the channels by its key ("" when unset), as the settings
// give them; dispatch hands each channel only its own.
using SettingLookup = std::function<std::string(std::string_view key)>;

// What dispatch is given: every channel's settings, the services'
// addresses, the transports, the console and the clock it waits on.
struct PushSetup {
  const SettingLookup& settings;
  const ServiceAddresses& services;
  net::HttpClient& http;
  console::Console& console;
  console::Clock& clock;
  net::MailClient* mail = nullptr;  // none: e-mail cannot be sent
  // The User-Agent of every push ("Morvane/1.2.0"); empty: none of its own.
  std::string_view userAgent = {};
};

// The settings of every push, read from [main] and the environment as the
// channels' keys are: the titles that are not pushed (SKIP_PUSH_TITLE, one
// a line, as the panel's helper reads it), and the helper's HITOKOTO (a
// quote fetched from a third party and appended), which is said once and
// not done: a push carries nothing it was not asked to.
inline constexpr std::array<std::string_view, 2> kPushKeys = {"SKIP_PUSH_TITLE", "HITOKOTO"};

// notify_mode: the names of the channels whose settings are present, in
// the order of the channel table (channel_table.h).
std::vector<std::string> notifyMode(const SettingLookup& settings);

// One message through one channel, as dispatch sends each part: the blank
// line before the channel's start line, the title joined to the content,
// and the channel's service.
Delivery sendOne(const Channel& channel, const PushSetup& world, const std::string& title, const std::string& content);

// The channel's limit for a push with that title, as dispatch splits it.
Limit limitFor(const Channel& channel, const PushSetup& world, const std::string& title);

// What one channel made of a push.
struct PushOutcome {
  std::string channel;  // the name people know it by ("Telegram", "企业微信", …)
  bool sent = false;    // the service accepted it
};

class Pushes {
 public:
  // `notifyMode` is read at every send.
  Pushes(const PushSetup& world, const std::vector<std::string>& notifyMode);

  // The footer from the maker's notice; set on the main thread before any
  // worker starts.
  void setFooter(std::string footer) { footer_ = std::move(footer); }

  // To every channel of notify_mode, in order, with the footer appended; one
  // outcome per channel, in notify_mode order. An answer that says "too
  // fast" is tried once more, after the wait it names or the channel's
  // interval, with one line that says so; a second such answer is the
  // part's failure. A failed part is named ("(2/5)").
  std::vector<PushOutcome> send(const std::string& title, const std::string& content);
  // The same without the footer.
  std::vector<PushOutcome> deliver(const std::string& title, const std::string& content);

  // The longest a channel waits for its pace, and for requests that
  // fail, in one push.
  static constexpr double kMaxWaitSeconds = 120;

 private:
  Pacer& pacerFor(std::string_view name, Pace pace);

  PushSetup world_;
  const std::vector<std::string>& notifyMode_;
  std::string footer_;
  std::map<std::string, Pacer, std::less<>> pacers_;  // one per channel, for the whole run
  bool hitokotoSaid_ = false;
};

}  // namespace morvane::push
