// A push service's published rate, as the service holds a client to it: at
// most `count` messages in any `period` (a sliding window), or a burst and
// then one message an interval (a token bucket, as ntfy keeps it). A
// message past the rate is refused and not counted; past it, DingTalk also
// holds the bot for a while (`penalty`). Safe from the server's threads.
#pragma once

#include <chrono>
#include <deque>
#include <mutex>

namespace morvane::sandbox {

class RateLimit {
 public:
  using Clock = std::chrono::steady_clock;

  static RateLimit window(std::size_t count, Clock::duration period, Clock::duration penalty = {});
  static RateLimit bucket(std::size_t burst, Clock::duration interval);

  // True, and the message counted, when it may pass at `now`.
  bool admit(Clock::time_point now);
  // How long until a message would pass, in whole seconds rounded up (the
  // retry_after a service names).
  long long secondsUntilFree(Clock::time_point now) const;

 private:
  RateLimit(bool bucket, std::size_t count, Clock::duration span, Clock::duration penalty);
  Clock::time_point freeAt(Clock::time_point now) const;  // mutex_ held

  const bool bucket_;
  const std::size_t count_;
  const Clock::duration span_;  // the window's period, or the bucket's interval
  const Clock::duration penalty_;
  mutable std::mutex mutex_;
  std::deque<Clock::time_point> passed_;  // guarded by mutex_; a window's messages
  double tokens_;                         // guarded by mutex_; a bucket's
  Clock::time_point filledAt_{};          // guarded by mutex_
  Clock::time_point heldUntil_{};         // guarded by mutex_
  bool started_ = false;                  // guarded by mutex_
};

}  // namespace morvane::sandbox
