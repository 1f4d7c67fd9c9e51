#include "console/delayed_exit.h"

#include "sys/signals.h"
#include "text/decimal.h"

namespace morvane::console {
namespace {

// Seconds as people write them: "30", "1.5".
std::string secondsText(double seconds) {
  const auto whole = static_cast<long long>(seconds);
  return static_cast<double>(whole) == seconds ? std::to_string(whole) : text::formatDecimal(seconds);
}

// The delayed exit's line for a wait other than the design's ten minutes.
std::string lineFor(double seconds) {
  if (seconds == 0) return "进程不等待，立即退出（MORVANE_EXIT_WAIT=0）";
  const auto whole = static_cast<long long>(seconds);
  const bool minutes = static_cast<double>(whole) == seconds && whole % 60 == 0;
  const std::string time = minutes ? std::to_string(whole / 60) + "分钟" : secondsText(seconds) + "秒";
  return "进程睡眠" + time + "后自动退出（MORVANE_EXIT_WAIT=" + secondsText(seconds) + "）";
}

}  // namespace

ExitWait exitWaitFrom(const std::optional<std::string>& setting) {
  if (!setting || text::trimBlanks(*setting).empty()) return {};
  const auto seconds = text::parseDecimal(text::trimBlanks(*setting));
  if (!seconds || *seconds < 0) {
    return {std::nullopt,
            "MORVANE_EXIT_WAIT 应为不小于 0 的秒数，已按 " + secondsText(kDelayedExitSeconds) + " 秒等待"};
  }
  return {*seconds, ""};
}

int finishExit(const ExitRequest& request, Console& console, Clock& clock, const ExitWait& wait) {
  if (request.kind == ExitKind::AfterOwnWait) return request.code;
  if (request.kind == ExitKind::Direct) {
    clock.sleep(request.waitSeconds);
    return request.code;
  }
  // Open before the line appears: whoever reads it and interrupts must
  // already meet the waiting point.
  const sys::WaitingPoint waiting;
  if (!wait.note.empty()) console.print(wait.note);
  const double seconds = wait.seconds.value_or(request.waitSeconds);
  console.print(seconds == kDelayedExitSeconds ? std::string(kDelayedExitLine) : lineFor(seconds));
  if (seconds == 0) return request.code;
  if (clock.sleepInterruptibly(seconds) == SleepOutcome::Interrupted) {
    // Still inside the waiting point: a further interrupt changes nothing.
    clock.sleep(kAfterInterruptSeconds);
  }
  return request.code;
}

}  // namespace morvane::console
