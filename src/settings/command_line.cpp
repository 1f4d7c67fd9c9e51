#include "settings/command_line.h"

#include "settings/version.h"

namespace morvane::settings {

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return {};
  const std::string& first = arguments.front();
  CommandLine line;
  if (first == "--test-push") {
    line.command = Command::TestPush;
  } else if (first == "--check") {
    line.command = Command::Check;
  } else if (first == "--version" || first == "-V") {
    line.command = Command::Version;
  } else if (first == "--help" || first == "-h") {
    line.command = Command::Help;
  } else {
    return {Command::Unknown, first};
  }
  // Each option stands alone.
  if (arguments.size() > 1) return {Command::Unknown, arguments[1]};
  return line;
}

std::string usage() {
  return "用法：morvane [选项]\n"
         "  （不带选项）    读取 MorvaneConfig.ini 与环境变量，检查账号、遍历店铺、入会并推送报告\n"
         "  --test-push    通过每个已配置的推送渠道发送一条测试消息后结束（全部成功时退出码为 0，否则为 1）\n"
         "  --check        只检查设置：每个设置的值与来源、未计入的环境变量、推送渠道、店铺列表与账号，\n"
         "                 不联网、不发送（可以开始运行时退出码为 0，否则为运行会结束的退出码 1、2 或 4）\n"
         "  -V, --version  显示版本\n"
         "  -h, --help     显示本说明";
}

std::string versionLine() { return std::string("Morvane ") + kVersion; }

}  // namespace morvane::settings
