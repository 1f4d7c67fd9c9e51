#include "run/settings_check.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/account_check.h"
#include "push/channel_table.h"
#include "push/dispatch.h"
#include "run/shop_list.h"
#include "settings/channel_settings.h"
#include "settings/keys.h"
#include "settings/setting_field.h"

namespace morvane::run {
namespace {

using settings::VariableOutcome;

const VariableOutcome* outcomeOf(const settings::SettingsReport& report, std::string_view key) {
  const auto found = std::find_if(report.variables.begin(), report.variables.end(),
                                  [key](const VariableOutcome& outcome) { return outcome.key == key; });
  return found == report.variables.end() ? nullptr : &*found;
}

// Where a key's value came from.
std::string sourceOf(const settings::SettingsReport& report, const settings::Key& key) {
  const VariableOutcome* outcome = outcomeOf(report, key.name);
  if (outcome != nullptr && outcome->what == VariableOutcome::What::Taken) return "（环境变量）";
  // The design's rule puts the default over an unset, false or zero value,
  // the file's included.
  if (outcome != nullptr && outcome->what == VariableOutcome::What::TooShortDefault) {
    return "（默认值：环境变量 " + std::string(key.name) + " 过短，按规则取默认值）";
  }
  if (settings::shownValue(report.fromFile, key)) return "（MorvaneConfig.ini）";
  return "（环境变量）";
}

void printKeys(const settings::SettingsReport& report, console::Console& out) {
  out.print("[main] 的设置（生效的值与来源）：");
  for (const std::string_view name : settings::kFileOrder) {
    const settings::Key& key = *settings::keyNamed(name);
    const auto shown = settings::shownValue(report.settings, key);
    out.print("  " + std::string(name) + " = " + (shown ? *shown + sourceOf(report, key) : "（未设置）"));
  }
}

void printVariables(const settings::SettingsReport& report, console::Console& out) {
  std::vector<std::string> lines;
  for (const VariableOutcome& outcome : report.variables) {
    if (outcome.what == VariableOutcome::What::Taken) continue;
    std::string line = "  " + std::string(outcome.key) + "：只有 " + std::to_string(outcome.characters) +
                       " 个字符，环境变量须多于 " + std::to_string(outcome.neededMoreThan) + " 个字符才计入";
    line += outcome.what == VariableOutcome::What::TooShortDefault ? "，已取默认值" : "，未计入";
    line += "（写在 MorvaneConfig.ini 中则按文件的规则读取）";
    lines.push_back(line);
  }
  if (lines.empty()) return;
  out.print("未计入的环境变量：");
  for (const std::string& line : lines) out.print(line);
}

void printChannels(const settings::Settings& settings, console::Console& out) {
  const std::vector<std::string> mode = settings::notifyMode(settings);
  std::string configured;
  std::vector<std::string> half;
  for (const push::Channel* channel : push::channels()) {
    if (std::find(mode.begin(), mode.end(), channel->name) != mode.end()) {
      configured += (configured.empty() ? "" : "、") + std::string(channel->label);
      continue;
    }
    std::string set;
    push::ChannelValues values;
    for (const std::string_view key : channel->keys) {
      if (key.empty()) continue;
      const auto found = settings.channels.find(key);
      if (found != settings.channels.end() && !found->second.empty()) {
        set += (set.empty() ? "" : "、") + std::string(key);
        values.set(key, found->second);
      }
    }
    if (set.empty()) continue;
    // What it lacks, asked of the channel's own rule: each unset key that
    // would complete it ("1" is a value, and a true flag word, for every
    // rule).
    std::string lacks;
    for (const std::string_view key : channel->keys) {
      if (key.empty() || !values[key].empty()) continue;
      push::ChannelValues completed = values;
      completed.set(key, "1");
      if (channel->configured(completed)) lacks += (lacks.empty() ? "" : " 或 ") + std::string(key);
    }
    half.push_back("  " + std::string(channel->label) + "：已设置 " + set + "，" +
                   (lacks.empty() ? std::string("还缺少启用所需的设置") : "还缺少 " + lacks) +
                   "（见 docs/channels.md）");
  }
  out.print("推送渠道：" + (configured.empty() ? std::string("没有已设置的渠道") : "已设置 " + configured));
  for (const std::string& line : half) out.print(line);
}

// The shop list as the run would read it; false when a run would stop for it.
bool printShopList(const settings::SettingsReport& report, console::Console& out) {
  if (settings::isTrue(report.settings.isRemoteSid)) {
    out.print("店铺列表：isRemoteSid = true，运行时从发布的列表获取");
    return true;
  }
  std::string error;
  auto bytes = readShopFile(report.pwd, error);
  if (!bytes) {
    out.print("店铺列表：" + (error.empty() ? std::string("shopid.txt 是空的") : error) + "，运行会以退出码 2 结束");
    return false;
  }
  ShopList list = ShopList::fromLines(std::move(*bytes));
  const std::size_t lines = list.size();
  list.removeDuplicates();
  out.print("店铺列表：shopid.txt，" + std::to_string(lines) + " 行，去重后 " + std::to_string(list.size()) +
            " 条（文件末尾的换行算作一个空条目）");
  return true;
}

// The cookie segments; false when a run would stop for them.
bool printCookies(const settings::Settings& settings, console::Console& out) {
  if (!settings.JD_COOKIE) return true;  // start-up's refusal says it
  const auto segments = platform::cutCookieSegments(*settings.JD_COOKIE);
  std::size_t readable = 0;
  for (const std::string& segment : segments) readable += platform::pinOf(segment) ? 1 : 0;
  if (segments.empty()) {
    out.print("账号：JD_COOKIE 中没有 pt_key=…;pt_pin=…; 格式的段，运行会以退出码 4 结束");
    return false;
  }
  out.print("账号：JD_COOKIE 中有 " + std::to_string(segments.size()) + " 段 pt_key=…;pt_pin=…;" +
            (readable == segments.size()
                 ? "，都能读出 pt_pin"
                 : "，其中 " + std::to_string(segments.size() - readable) + " 段读不出 pt_pin"));
  return true;
}

}  // namespace

console::ExitCause checkSettings(const settings::SettingsReport& report, console::Console& out) {
  out.print("Morvane 设置检查：只读取设置，不联网，不发送任何消息");
  out.print("工作文件夹：" + report.pwd);
  if (!report.fileFound) {
    out.print("MorvaneConfig.ini：没有，只读取环境变量");
  } else if (report.fileFailure) {
    out.print("MorvaneConfig.ini：读取在此停止：" + *report.fileFailure);
  } else {
    out.print("MorvaneConfig.ini：已完整读取");
  }
  for (const std::string& note : report.notes) out.print("  " + note);
  printKeys(report, out);
  printVariables(report, out);
  printChannels(report.settings, out);
  if (report.refusal) {
    out.print("结论：运行会在启动时结束（退出码 1）：" + *report.refusal);
    return console::ExitCause::StartUpRefused;
  }
  const bool cookies = printCookies(report.settings, out);
  const bool shops = printShopList(report, out);
  if (!shops) {
    out.print("结论：运行会因店铺列表结束（退出码 2）");
    return console::ExitCause::NoShopFile;
  }
  if (!cookies) {
    out.print("结论：运行会因没有可用的 cookie 段结束（退出码 4）");
    return console::ExitCause::NoCookieSegment;
  }
  out.print("结论：可以开始运行（退出码 0）");
  return console::ExitCause::Answered;
}

}  // namespace morvane::run
