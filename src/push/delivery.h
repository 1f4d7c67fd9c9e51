// What became of one message a channel sent: whether the service took it,
// and whether it said that messages came too fast (and how long to wait),
// so that dispatch can try it once more after the wait.
#pragma once

#include <optional>

namespace morvane::push {

struct Delivery {
  // From a plain outcome: most failures (a missing setting, a refusal, an
  // error) are not about the pace.
  Delivery(bool accepted = false) : sent(accepted) {}

  static Delivery tooFastFor(std::optional<double> wait) {
    Delivery delivery(false);
    delivery.tooFast = true;
    delivery.retryAfter = wait;
    return delivery;
  }

  explicit operator bool() const { return sent; }

  bool sent = false;
  bool tooFast = false;
  // The wait the answer named, in seconds (Telegram's retry_after); none:
  // the channel's own interval.
  std::optional<double> retryAfter;
};

}  // namespace morvane::push
