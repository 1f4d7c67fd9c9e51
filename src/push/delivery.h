// What became of one message a channel sent: whether the service took it,
// and whether it said that messages came too fast (and how long to wait),
// so that dispatch can try it once more after the wait.
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace morvane::push {

struct Delivery {
  // From a plain outcome: most failures (a missing setting, a refusal, an
  // error) are not about the pace.
  Delivery(bool accepted = false) : sent(accepted) {}

  // Refused as too fast: the channel has printed nothing of the failure,
  // since dispatch either sends the message again, saying when, or says
  // that it failed, with `why`.
  static Delivery tooFastFor(std::optional<double> wait, std::string why) {
    Delivery delivery(false);
    delivery.tooFast = true;
    delivery.retryAfter = wait;
    delivery.why = std::move(why);
    return delivery;
  }

  explicit operator bool() const { return sent; }

  bool sent = false;
  bool tooFast = false;
  // The wait the answer named, in seconds (Telegram's retry_after, or a
  // Retry-After header); none: the channel's own interval.
  std::optional<double> retryAfter;
  // The refusal as the failure line names it ("HTTP 429，…").
  std::string why;
};

}  // namespace morvane::push
