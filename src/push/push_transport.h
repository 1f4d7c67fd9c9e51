// The transport as a channel is given it, over the run's: every push names
// the program in its User-Agent; a service that is briefly away (the
// connection refused, or a 502, 503 or 504 that names no wait) is asked
// once more after a pause, within what the channel may still spend of its
// push; and a request that ran into its time limit is noted, so that a
// service that takes messages and never answers holds up a push once, not
// once a part. A request that timed out is never repeated: it may have
// arrived. Main thread.
#pragma once

#include <string>
#include <string_view>

#include "console/clock.h"
#include "console/console.h"
#include "net/http_client.h"

namespace morvane::push {

class PushTransport final : public net::HttpClient {
 public:
  // The pause before the one repeat, in seconds.
  static constexpr double kRepeatPause = 2;

  PushTransport(net::HttpClient& http, console::Console& console, console::Clock& clock, std::string userAgent)
      : http_(http), console_(console), clock_(clock), userAgent_(std::move(userAgent)) {}

  net::HttpResult send(const net::HttpRequest& request) override;

  // The channel whose requests follow (its label names it in the line of a
  // repeat), and the seconds it may still spend on pauses.
  void forChannel(std::string_view label, double budget) {
    label_ = label;
    budget_ = budget;
  }
  // Whether a request timed out, and the seconds paused, since the last call.
  bool timedOutSinceAsked() { return std::exchange(timedOut_, false); }
  double pausedSinceAsked() { return std::exchange(paused_, 0.0); }

 private:
  net::HttpClient& http_;
  console::Console& console_;
  console::Clock& clock_;
  std::string userAgent_;
  std::string label_;
  double budget_ = 0;
  bool timedOut_ = false;
  double paused_ = 0;
};

}  // namespace morvane::push
