#include "run/push_check.h"

namespace morvane::run {

namespace {

constexpr char kStoppedReading[] =
    "MorvaneConfig.ini 的读取在出错的键处停止（见上方的 Error 行），其后的设置都未生效：请改正后再试";

}  // namespace

console::ExitCause checkPushes(push::Pushes& pushes, const std::vector<std::string>& notifyMode,
                               SettingsReading reading, console::Console& console) {
  if (notifyMode.empty()) {
    console.print("没有配置任何推送渠道：请在 MorvaneConfig.ini 或环境变量中设置后再试");
    if (reading == SettingsReading::Stopped) console.print(kStoppedReading);
    return console::ExitCause::PushCheckFailed;
  }
  console.print("测试推送：" + std::to_string(notifyMode.size()) + " 个渠道");
  const std::vector<push::PushOutcome> outcomes = pushes.deliver(kPushCheckTitle, kPushCheckText);
  std::size_t failed = 0;
  std::string summary = "\n测试推送结果：";
  for (const push::PushOutcome& outcome : outcomes) {
    summary += "\n  " + outcome.channel + (outcome.sent ? "：成功" : "：失败");
    failed += outcome.sent ? 0 : 1;
  }
  console.print(summary);
  console.print(failed == 0 ? "全部渠道推送成功" : std::to_string(failed) + " 个渠道推送失败");
  if (reading == SettingsReading::Stopped) {
    console.print(kStoppedReading);
    return console::ExitCause::PushCheckFailed;
  }
  return failed == 0 ? console::ExitCause::Answered : console::ExitCause::PushCheckFailed;
}

}  // namespace morvane::run
