// How fast a channel may send: the interval its service documents between
// two messages, and the burst it allows first (ntfy: 60 at once, then one
// every 5 s). A Pacer is one channel's clock for the whole run: the
// expired-account pushes and every part of the report count alike. Main
// thread.
#pragma once

#include <chrono>
#include <optional>

namespace morvane::push {

struct Pace {
  double interval = 0;  // seconds between two messages, at least
  int burst = 1;        // messages that may go at once before the interval counts
};

class Pacer {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  explicit Pacer(Pace pace) : pace_(pace) {}

  const Pace& pace() const { return pace_; }
  // The first moment at which the next message may go: `now` or later.
  TimePoint readyAt(TimePoint now) const;
  // A message went (its answer came) at `at`.
  void sent(TimePoint at);
  // The service said "too fast": the next message goes at `until` at the
  // soonest, and the interval counts again from there.
  void holdUntil(TimePoint until);

 private:
  // A token bucket kept as one time (the generic cell rate algorithm): each
  // message moves `due_` an interval on, and a message may go once `due_`
  // lies less than burst - 1 intervals ahead. Empty before the first.
  std::chrono::steady_clock::duration interval() const;
  std::chrono::steady_clock::duration slack() const;

  Pace pace_;
  std::optional<TimePoint> due_;
};

}  // namespace morvane::push
