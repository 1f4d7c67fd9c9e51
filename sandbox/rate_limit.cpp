/*
 * Decides, message by message, whether a rate lets another one pass, using the times it is handed
 * and reading no clock itself. One class serves both kinds: bucket_ picks the branch, and span_ is
 * either the window's length or the time that earns one token. admit updates the state under
 * mutex_, and secondsUntilFree takes the same lock but only reads.
 */
#include "sandbox/rate_limit.h"

#include <algorithm>
#include <cmath>

namespace morvane::sandbox {

RateLimit RateLimit::window(std::size_t count, Clock::duration period, Clock::duration penalty) {
  return RateLimit(false, count, period, penalty);
}

RateLimit RateLimit::bucket(std::size_t burst, Clock::duration interval) {
  return RateLimit(true, burst, interval, {});
}

RateLimit::RateLimit(bool bucket, std::size_t count, Clock::duration span, Clock::duration penalty)
    : bucket_(bucket), count_(count), span_(span), penalty_(penalty), tokens_(static_cast<double>(count)) {}

bool RateLimit::admit(Clock::time_point now) {
  std::lock_guard lock(mutex_);
  if (!started_) {
    started_ = true;
    filledAt_ = now;
  }
  // A refusal here leaves heldUntil_ as it was, so tries made during a penalty don't lengthen it.
  if (now < heldUntil_) return false;
  if (bucket_) {
    const double gained = std::chrono::duration<double>(now - filledAt_) / std::chrono::duration<double>(span_);
    tokens_ = std::min(static_cast<double>(count_), tokens_ + std::max(gained, 0.0));
    filledAt_ = now;
    // The tolerance admits a token whose fractions add up to just under 1.
    if (tokens_ < 1.0 - 1e-9) return false;
    tokens_ -= 1.0;
    return true;
  }
  while (!passed_.empty() && passed_.front() <= now - span_) passed_.pop_front();
  if (passed_.size() >= count_) {
    heldUntil_ = now + penalty_;
    return false;
  }
  passed_.push_back(now);
  return true;
}

RateLimit::Clock::time_point RateLimit::freeAt(Clock::time_point now) const {
  Clock::time_point free = std::max(now, heldUntil_);
  if (bucket_) {
    const double missing = 1.0 - tokens_;
    if (missing > 0) {
      // With a 5 s interval and 0.4 tokens left, 0.6 is missing: free 3 s after filledAt_.
      free = std::max(free, filledAt_ + std::chrono::duration_cast<Clock::duration>(span_ * missing));
    }
  } else if (passed_.size() >= count_) {
    free = std::max(free, passed_[passed_.size() - count_] + span_);
  }
  return free;
}

long long RateLimit::secondsUntilFree(Clock::time_point now) const {
  std::lock_guard lock(mutex_);
  return static_cast<long long>(std::ceil(std::chrono::duration<double>(freeAt(now) - now).count()));
}

}  // namespace morvane::sandbox
