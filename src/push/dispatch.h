// Push dispatch: one title and text to every channel of notify_mode, in
// order, with the notice's footer. Main thread. A failed push never stops
// the run.
#pragma once

#include <string>
#include <vector>

#include "push/channels.h"

namespace morvane::push {

// notify_mode: the channels whose settings are present, in dispatch order;
// each one of "pushplus", "telegram_bot", "wecom_app", "bark".
std::vector<std::string> notifyMode(const settings::Settings& settings);

class Pushes {
 public:
  // `notifyMode` is read at every send.
  Pushes(const PushContext& context, const std::vector<std::string>& notifyMode);

  // The footer from the maker's notice; set on the main thread before any
  // worker starts.
  void setFooter(std::string footer) { footer_ = std::move(footer); }
  const std::string& footer() const { return footer_; }

  void send(const std::string& title, const std::string& content) const;

 private:
  PushContext context_;
  const std::vector<std::string>& notifyMode_;
  std::string footer_;
};

}  // namespace morvane::push
