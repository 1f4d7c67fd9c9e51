// Push dispatch: one title and text to every channel of notify_mode, in
// order, with the notice's footer. Main thread. A failed push never stops
// the run.
#pragma once

#include <string>
#include <vector>

#include "push/channels.h"

namespace morvane::push {

// notify_mode: the channels whose settings are present, in dispatch order;
// each one of "pushplus", "telegram_bot", "wecom_app", "bark", then the
// later channels: "serverchan", "wecom_bot", "dingtalk_bot", "feishu_bot",
// "ntfy", "gotify", "pushdeer", "wxpusher", "webhook", "email".
std::vector<std::string> notifyMode(const settings::Settings& settings);

// What one channel made of a push.
struct PushOutcome {
  std::string channel;  // the name people know it by ("Telegram", "企业微信", …)
  bool sent = false;    // the service accepted it
};

class Pushes {
 public:
  // `notifyMode` is read at every send.
  Pushes(const PushContext& context, const std::vector<std::string>& notifyMode);

  // The footer from the maker's notice; set on the main thread before any
  // worker starts.
  void setFooter(std::string footer) { footer_ = std::move(footer); }
  const std::string& footer() const { return footer_; }

  // To every channel of notify_mode, in order, with the footer appended; one
  // outcome per channel.
  std::vector<PushOutcome> send(const std::string& title, const std::string& content) const;
  // The same without the footer.
  std::vector<PushOutcome> deliver(const std::string& title, const std::string& content) const;

 private:
  PushContext context_;
  const std::vector<std::string>& notifyMode_;
  std::string footer_;
};

}  // namespace morvane::push
