// `morvane --test-push`: one short message through every configured channel,
// nothing else (no notice, no account check, no walk). Main thread.
#pragma once

#include <string>
#include <vector>

#include "console/console.h"
#include "console/exit_request.h"
#include "push/dispatch.h"

namespace morvane::run {

inline constexpr char kPushCheckTitle[] = "【Morvane】测试推送";
inline constexpr char kPushCheckText[] = "这是一条测试消息：收到它，说明这个渠道的推送设置可用。";

// Whether the settings were read whole: a MorvaneConfig.ini whose reading
// stopped at a bad key may have left a channel's settings unread.
enum class SettingsReading { Whole, Stopped };

// Sends the message, prints each channel's outcome and a summary; the cause
// to end with: Answered when every channel accepted it and the settings
// were read whole, PushCheckFailed otherwise (none configured too), saying
// why.
console::ExitCause checkPushes(push::Pushes& pushes, const std::vector<std::string>& notifyMode,
                               SettingsReading reading, console::Console& console);

}  // namespace morvane::run
