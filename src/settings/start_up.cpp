#include "settings/start_up.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "console/exit_request.h"
#include "settings/channel_settings.h"
#include "settings/config_file.h"
#include "sys/files.h"
#include "text/decimal.h"

namespace morvane::settings {
namespace {

[[noreturn]] void refuse(console::Console& console, const std::string& line) {
  console.print(line);
  console::exitCodeFun(console::ExitCause::StartUpRefused);
}

std::string enterProgramFolder(std::string_view startPath, console::Console& console) {
  std::error_code code;
  const auto folder = sys::pathFromUtf8(startPath).parent_path();
  if (!folder.empty()) {
    std::filesystem::current_path(folder, code);
    if (code) refuse(console, "无法进入程序所在的文件夹 " + sys::utf8FromPath(folder) + "：" + code.message());
  }
  const auto current = std::filesystem::current_path(code);
  if (code) refuse(console, "无法确定当前文件夹：" + code.message());
  std::string pwd = sys::utf8FromPath(current);
  if (!pwd.ends_with('/')) pwd += '/';
  return pwd;
}

// Two runs in one folder would walk the same list twice and mix their
// records. A lock that cannot be made at all (no log folder) is said and
// the run goes on: its records fail with their own lines.
void lockFolder(StartUp& result, console::Console& console) {
  result.folderLock.emplace(result.values.pwd + kLockFile);
  switch (result.folderLock->state()) {
    case sys::FileLock::State::Held:
      return;
    case sys::FileLock::State::Taken:
      console.print(std::string("另一个 Morvane 正在此文件夹中运行（") + kLockFile + " 已被锁定），本次运行结束");
      console::exitCodeFun(console::ExitCause::AnotherRun);
    case sys::FileLock::State::Failed:
      console.print("无法锁定本文件夹，无法防止两次运行重叠：" + result.folderLock->error());
      return;
  }
}

struct FileAndEnvironment {
  // MorvaneConfig.ini is there, and its reading stopped before the last key.
  bool fileIncomplete = false;
  std::optional<std::string> refusal;  // the environment's, if any
};

// The file, then the environment.
FileAndEnvironment readFileAndEnvironment(const std::string& pwd, Settings& settings,
                                          const EnvironmentLookup& environment, console::Console& console) {
  FileAndEnvironment result;
  std::vector<std::string> notes;
  const std::string file = pwd + "MorvaneConfig.ini";
  if (const auto failure = readConfigFile(file, settings, &notes)) {
    console.print("参数配置有误，请检查MorvaneConfig.ini\nError: " + *failure);
    console.print("尝试从Env环境获取！");
    result.fileIncomplete = sys::fileExists(file);
  }
  for (const std::string& note : notes) console.print(note);
  result.refusal = applyEnvironment(settings, environment, console);
  applyChannelEnvironment(settings, environment, console);
  return result;
}

}  // namespace

StartUp startUp(std::string_view startPath, const EnvironmentLookup& environment, console::Console& console,
                const console::Clock& clock) {
  StartUp result;
  RunValues& values = result.values;
  values.pwd = enterProgramFolder(startPath, console);
  const auto started = clock.wallNow().time_since_epoch();
  values.timestamp = std::llround(std::chrono::duration<double, std::milli>(started).count());
  values.today = console::localDate(clock);

  // A process ended in the middle of replacing a file leaves its temporary
  // file behind; the next start clears them away.
  for (const char* replaced : {"MorvaneConfig.ini", "Readme.md", "log/memory.json"}) {
    sys::removeStaleTemporaries(values.pwd + replaced);
  }

  Settings& settings = result.settings;
  const auto environmentError = readFileAndEnvironment(values.pwd, settings, environment, console).refusal;

  if (const auto refusal = startUpRefusal(settings, environmentError)) refuse(console, *refusal);

  std::string error;
  if (!sys::createFolder(values.pwd + "log", error)) console.print(error);
  lockFolder(result, console);
  return result;
}

std::optional<std::string> startUpRefusal(const Settings& settings,
                                          const std::optional<std::string>& environmentError) {
  if (!settings.JD_COOKIE) {
    return "[MorvaneConfig.ini] 和 [Env环境] 都无法获取到您的cookies，请配置!\nError: "
           "MorvaneConfig.ini 与环境变量中都没有 JD_COOKIE";
  }
  // Our own rule: a program that joins memberships must not guess its
  // threshold or its pace.
  const std::string advice = "，请在 MorvaneConfig.ini 或环境变量中设置后再运行";
  if (environmentError) return "参数错误：" + *environmentError + advice;
  if (!settings.openCardBean) return "参数错误：未设置 openCardBean（入会门槛，京豆数）" + advice;
  if (!settings.sleepNum) return "参数错误：未设置 sleepNum（请求间隔，秒）" + advice;
  if (*settings.sleepNum < 0) {
    return "参数错误：sleepNum 不能为负数（当前为 " + text::formatDecimal(*settings.sleepNum) + "）" + advice;
  }
  return std::nullopt;
}

SettingsReport reportSettings(std::string_view startPath, const EnvironmentLookup& environment,
                              console::Console& console) {
  SettingsReport report;
  report.pwd = enterProgramFolder(startPath, console);
  const std::string file = report.pwd + "MorvaneConfig.ini";
  report.fileFound = sys::fileExists(file);
  report.fileFailure = readConfigFile(file, report.settings, &report.notes);
  report.fromFile = report.settings;
  const auto environmentError = applyEnvironment(report.settings, environment, console, &report.variables);
  applyChannelEnvironment(report.settings, environment, console);
  report.refusal = startUpRefusal(report.settings, environmentError);
  return report;
}

SettingsRead readSettings(std::string_view startPath, const EnvironmentLookup& environment, console::Console& console) {
  SettingsRead read;
  const std::string pwd = enterProgramFolder(startPath, console);
  sys::removeStaleTemporaries(pwd + "MorvaneConfig.ini");
  const FileAndEnvironment result = readFileAndEnvironment(pwd, read.settings, environment, console);
  if (result.refusal) console.print(*result.refusal);
  read.fileIncomplete = result.fileIncomplete;
  return read;
}

}  // namespace morvane::settings
