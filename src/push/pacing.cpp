/*
 * Reduces a channel's sends and refusals to one time, from which readyAt derives the next allowed
 * moment.
 */
#include "push/pacing.h"

#include <algorithm>

#include "console/clock.h"

namespace morvane::push {

std::chrono::steady_clock::duration Pacer::interval() const { return console::waitDuration(pace_.interval); }

// Burst 60 at 5 s gives 295 s: sixty messages at time 0 move `due_` to 300, so the next waits
// until 5.
std::chrono::steady_clock::duration Pacer::slack() const { return interval() * (std::max(pace_.burst, 1) - 1); }

Pacer::TimePoint Pacer::readyAt(TimePoint now) const {
  if (!due_) return now;
  return std::max(now, *due_ - slack());
}

void Pacer::sent(TimePoint at) { due_ = std::max(due_.value_or(at), at) + interval(); }

// The added slack cancels the one readyAt subtracts, so no leftover burst passes `until`.
void Pacer::holdUntil(TimePoint until) { due_ = std::max(due_.value_or(until), until + slack()); }

}  // namespace morvane::push
