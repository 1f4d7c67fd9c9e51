// Exits as values, and the one table of why the program ends. Where the
// program must end, it throws an ExitRequest made from its cause's row; the
// request unwinds to main, which waits through the Clock and ends the
// process (tests catch it instead). Exits are taken on the main thread
// only. It derives from no standard exception, so the walk's guards never
// swallow it.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace morvane::console {

enum class ExitKind {
  Delayed,  // prints the ten-minute line and waits `waitSeconds` first
  Direct,   // waits `waitSeconds`, silently
  // The caller has waited `waitSeconds` at a waiting point of its own (an
  // interrupt there is another cause); the process ends at once.
  AfterOwnWait,
};

// Every reason the program ends. Several share a code.
enum class ExitCause {
  Finished,          // the normal end after the final push
  QuitAtPrompt,      // "0" at the all-done prompt
  Answered,          // --version, --help, or a test push that every channel took
  StartUpRefused,    // no cookie text; threshold or pace missing or wrong
  PushCheckFailed,   // a test push that a channel did not take, or nothing to test
  InternalError,     // a fault of the program itself
  NoShopFile,        // the local shop list missing, unreadable or empty
  UnknownOption,     // an argument the program does not know
  NoValidAccount,    // no account passed the check
  NoAnswerAtPrompt,  // the all-done prompt got no usable answer
  NoCookieSegment,   // the cookie text holds no usable segment
  AnotherRun,        // another run works in this folder
  Interrupted,       // Ctrl+C outside a waiting point
  NoticeStops,       // the maker's notice stops the runs
  NoticeUnreadable,  // the maker's notice cannot be read
  NoRemoteShopList,  // the published shop list cannot be fetched
};

inline constexpr double kDelayedExitSeconds = 600;

struct ExitRule {
  ExitCause cause;
  int code;
  ExitKind kind;
  double waitSeconds;
  std::string_view meaning;  // for the docs' tables
  std::string_view advice;   // what a user does about it
};

// The table, one row per cause in the order of ExitCause.
inline constexpr std::array<ExitRule, 16> kExitRules = {{
    {ExitCause::Finished, 0, ExitKind::Delayed, kDelayedExitSeconds, "the run ended normally", "nothing"},
    {ExitCause::QuitAtPrompt, 0, ExitKind::Direct, 10, "\"0\" at the all-done prompt", "nothing"},
    {ExitCause::Answered, 0, ExitKind::Direct, 0, "`--version`, `--help`, or a test push every channel took",
     "nothing"},
    {ExitCause::StartUpRefused, 1, ExitKind::Direct, 60,
     "no cookie text, or `openCardBean` / `sleepNum` missing or wrong",
     "fix `MorvaneConfig.ini` (the line before names the key)"},
    {ExitCause::PushCheckFailed, 1, ExitKind::Direct, 0,
     "`--test-push`: a channel did not take the message, none is set up, or the settings file stopped at a bad key",
     "read the channel's line, and fix its settings"},
    {ExitCause::InternalError, 1, ExitKind::Direct, 0, "a fault of the program itself", "report it, with its line"},
    {ExitCause::NoShopFile, 2, ExitKind::Delayed, kDelayedExitSeconds,
     "the local `shopid.txt` is missing, unreadable or empty", "put shop ids there, or set `isRemoteSid = true`"},
    {ExitCause::UnknownOption, 2, ExitKind::Direct, 0, "an unknown argument", "see `morvane --help`"},
    {ExitCause::NoValidAccount, 3, ExitKind::Delayed, kDelayedExitSeconds, "no valid account",
     "log in again and copy fresh cookies"},
    {ExitCause::NoAnswerAtPrompt, 3, ExitKind::Delayed, kDelayedExitSeconds, "the all-done prompt got no answer",
     "answer it, or delete `log/memory.json`"},
    {ExitCause::NoCookieSegment, 4, ExitKind::Delayed, kDelayedExitSeconds,
     "the cookie text holds no `pt_key=…;pt_pin=…;` segment", "check the format of `JD_COOKIE`"},
    {ExitCause::AnotherRun, 5, ExitKind::Direct, 0,
     "another run is working in this folder (it holds `log/morvane.lock`)",
     "let the other run finish, or space the schedules apart"},
    {ExitCause::Interrupted, 130, ExitKind::Direct, 0, "Ctrl+C outside a waiting point", "nothing"},
    {ExitCause::NoticeStops, 666, ExitKind::AfterOwnWait, 300, "the maker's notice stopped the runs",
     "serve your own notice ([docs/running.md](docs/running.md#the-makers-notice-and-published-list))"},
    {ExitCause::NoticeUnreadable, 666, ExitKind::Direct, 10, "the maker's notice could not be read",
     "check the network"},
    {ExitCause::NoRemoteShopList, 999, ExitKind::Delayed, kDelayedExitSeconds,
     "the published shop list could not be fetched", "check the network, or use a local `shopid.txt`"},
}};

constexpr bool rowsFollowTheCauses() {
  for (std::size_t i = 0; i < kExitRules.size(); ++i) {
    if (static_cast<std::size_t>(kExitRules[i].cause) != i) return false;
  }
  return true;
}
static_assert(rowsFollowTheCauses(), "kExitRules holds one row per cause, in the order of ExitCause");

constexpr const ExitRule& exitRule(ExitCause cause) { return kExitRules[static_cast<std::size_t>(cause)]; }
constexpr int codeOf(ExitCause cause) { return exitRule(cause).code; }

struct ExitRequest {
  int code = 0;
  ExitKind kind = ExitKind::Delayed;
  double waitSeconds = 0;
};

// The exit its cause's row describes: the delayed exit (the ten-minute
// wait), or a direct one.
[[noreturn]] inline void exitCodeFun(ExitCause cause) {
  const ExitRule& rule = exitRule(cause);
  throw ExitRequest{rule.code, rule.kind, rule.waitSeconds};
}

}  // namespace morvane::console
