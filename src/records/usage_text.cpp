#include <string>

#include "push/channel_table.h"
#include "records/record_files.h"
#include "settings/keys.h"
#include "settings/version.h"

namespace morvane::records {
namespace {

// The channels set in sections of their own, by the names people know.
std::string laterChannels() {
  std::string names;
  for (const push::Channel* channel : push::channels()) {
    if (channel->section == "main") continue;
    names += (names.empty() ? "" : "、") + std::string(channel->label);
  }
  return names;
}

// The keys of [main] in the file's order, from the key table.
std::string settingsTable() {
  std::string rows;
  for (const std::string_view name : settings::kFileOrder) {
    const settings::Key& key = *settings::keyNamed(name);
    rows += "| " + std::string(key.name) + " | " + std::string(settings::namesOf(key.kind).chinese) + " | " +
            std::string(key.usage) + " | " + std::to_string(key.takenWhenLongerThan) + " |\n";
  }
  return rows;
}

}  // namespace

// The version goes in twice: "1.2" gives the entry "- 1.2：…" under the last heading and the
// closing line "@Version: 1.2". Line breaks here are plain "\n"; outfile turns them into the
// system's form.
std::string usageText(const std::string& version) {
  // In a raw literal, quotes, backslashes and line breaks stand as typed, and the first closing
  // parenthesis directly followed by a double quote ends it, so the text must not contain that
  // pair.
  return R"(# Morvane 使用说明

Morvane 用您自己的京东账号加入店铺会员，领取入会赠送的京豆。
它读取店铺列表与账号 Cookie，检查每个账号，用两个线程遍历店铺，
入会礼包达到您设置的京豆门槛时入会，记录进度以便中断后继续，
并在结束时打印统计、推送运行报告。

完整说明见项目仓库（)" +
         std::string(settings::kRepository) + R"(）的 README.md 与 docs/。

## 文件与文件夹

| 位置 | 内容 |
|---|---|
| `MorvaneConfig.ini` | 参数配置（[main] 段） |
| `shopid.txt` | 店铺 shopid，每行一个 |
| `Readme.md` | 本说明（record = true 时每次启动写入） |
| `log/memory.json` | 进度记录：两个线程的位置、各账号累计京豆与入会数 |
| `log/shopid-日期.txt` | 当天查到有京豆礼包的店铺 |
| `log/入会N豆以上的shopid-日期.txt` | 礼包达到门槛 N 的店铺 |
| `log/入会汇总.txt` | 有京豆礼包的店铺，附入会与解绑链接 |
| `log/可退会账号【昵称】.txt` | 该账号已是会员、可注销后再入会的店铺 |
| `log/morvane.lock` | 运行锁：同一文件夹同时只有一个 Morvane 在运行 |

## 运行环境

Linux 服务器（cron、面板）、手机终端、Windows 控制台。程序在一个文件夹中工作：
以路径启动时（如 ./morvane）是程序所在的文件夹，以名字启动时（如安装后的 morvane）
是当前文件夹。不带参数即开始运行；`--check` 只检查设置（每个参数的值与来源），
`--test-push` 向每个已配置的推送渠道发一条测试消息，`--version` 显示版本，
`--help` 显示用法。定时运行时设置环境变量 MORVANE_EXIT_WAIT=0，报告后立即退出。

## 参数

| 参数 | 类型 | 含义 | 环境变量须多于几个字符 |
|---|---|---|---|
)" + settingsTable() +
         R"(
其余推送渠道（)" +
         laterChannels() +
         R"(）各在 MorvaneConfig.ini 中自己的段里设置，
例如 [smtp]；写法见 MorvaneConfig.example.ini 与 README.md。

## 环境变量

与参数同名的环境变量在读取配置文件之后生效，优先于文件中的值；
适合在青龙等面板中使用。Cookie 与各类 token 不会显示在日志中。
环境变量的值须多于上表最后一栏的字符数才计入：开关请写 true 或 false，
写 1 会因过短不计入，并按规则取默认值。
文件中没有、环境变量中也没有的参数保持未设置（开关未设置即不为真）。
`morvane --check` 显示每个参数的值、来源与未计入的环境变量。

## 新的 shopid 列表

作者在项目仓库的 publish/shopid.txt 发布列表；设置 isRemoteSid = true
即可在每次运行时自动获取（仓库中现有的列表只是试用的示例 id，请使用您自己的 shopid.txt）。

## 更新记录

- )" + version +
         "：双线程遍历，多账号并发模式，进度记忆，" + std::to_string(push::channels().size()) + R"( 种推送渠道。

@Version: )" +
         version + "\n";
}

}  // namespace morvane::records
