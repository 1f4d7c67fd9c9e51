#include "records/progress_record.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <system_error>

#include "console/exit_request.h"
#include "run/run_context.h"
#include "sys/files.h"
#include "sys/signals.h"
#include "sys/system.h"
#include "text/decimal.h"
#include "text/json.h"
#include "text/json_depth.h"
#include "text/lines.h"

namespace morvane::records {
namespace {

constexpr char kShopsChanged[] = "通知：检测到shopid有更新，本次记忆功能不生效。";
constexpr char kAccountsChanged[] = "通知：检测到您配置的CK有变更，本次记忆功能不生效。";
constexpr double kQuitSeconds = 10;

using text::textMember;
using text::wholeMember;

std::optional<std::size_t> positionMember(const Record& record, const char* key) {
  const auto value = wholeMember(record, key);
  if (!value || *value < 0) return std::nullopt;
  return static_cast<std::size_t>(*value);
}

// The previous run had finished both halves: ask whether to run again.
void askAfterFinishedRun(run::RunContext& context) {
  console::Console& out = context.console;
  out.print("");
  out.print("上次已完成所有shopid，");
  out.print("");
  out.print("Ps:您可以关注公众号或TG频道获取最新shopid。");
  out.print("最新 shopid 列表：项目仓库 publish/shopid.txt");
  out.print("也可设置 isRemoteSid = true，每次运行自动获取最新列表");
  out.print("");
  out.print("请输入 0 或 1");
  out.print("0 : 退出。");
  out.print("1 : 重新跑一次，以防有漏");
  std::optional<std::string> answer;
  {
    const sys::WaitingPoint waiting;  // an interrupt ends the reading
    answer = out.readLine("正在等待您的选择：");
    if (sys::interruptPending()) answer.reset();
  }
  const auto choice = answer ? text::parseWholeNumber(*answer) : std::nullopt;
  if (choice == 1) {
    out.print("Ok,那就重新跑一次~");
    if (!rmCount(context.values)) console::exitCodeFun(console::ExitCode::NoAnswerAtPrompt);
    return;
  }
  if (choice == 0) {
    out.print("Ok,已退出~");
    console::exitAfter(console::ExitCode::Finished, kQuitSeconds);
  }
  console::exitCodeFun(console::ExitCode::NoAnswerAtPrompt);
}

// Every member but the two pins is a whole number from 0 up: counts,
// positions and totals. Why not, or nullopt.
std::optional<std::string> memberOfWrongKind(const Record& record) {
  for (const auto& [key, value] : record.items()) {
    if (key == "currUser1" || key == "currUser2") {
      if (!value.is_string()) return key + " 不是文本";
      continue;
    }
    const bool whole = value.is_number_unsigned()
                           ? value.get<std::uint64_t>() <= std::uint64_t{std::numeric_limits<long long>::max()}
                           : value.is_number_integer() && value.get<long long>() >= 0;
    if (!whole) return key + " 不是非负整数：" + value.dump(-1, ' ', true, Record::error_handler_t::replace);
  }
  return std::nullopt;
}

// A file that is no record would be overwritten by the walk's first
// rewrite; it is kept beside it instead, for the user to look at.
void setAsideDamagedRecord(run::RunContext& context, const std::string& damage) {
  const std::string stamp = console::formatLocalTime(context.clock, "%Y%m%d-%H%M%S");
  std::string kept = "log/memory.json.damaged-" + stamp;
  for (int n = 2; sys::fileExists(context.values.pwd + kept); ++n) {
    kept = "log/memory.json.damaged-" + stamp + "-" + std::to_string(n);
  }
  std::error_code code;
  std::filesystem::rename(sys::pathFromUtf8(memoryPath(context.values)), sys::pathFromUtf8(context.values.pwd + kept),
                          code);
  context.console.print("log/memory.json 不是有效的进度记录（" + damage + "）" +
                        (code ? "，且无法另存：" + code.message() : "，已另存为 " + kept) + "，本次从头开始");
}

}  // namespace

std::string memoryPath(const settings::RunValues& values) { return values.pwd + "log/memory.json"; }

std::string formatRecord(const Record& record) {
  return text::withLineBreaks(record.dump(4, ' ', /*ensure_ascii=*/true), sys::lineBreak());
}

std::optional<Record> getMemory(const settings::RunValues& values) {
  std::string ignored;
  return readRecord(values, ignored);
}

std::optional<Record> readRecord(const settings::RunValues& values, std::string& damage) {
  const auto path = sys::pathFromUtf8(memoryPath(values));
  std::error_code code;
  const auto size = std::filesystem::file_size(path, code);
  if (code) return std::nullopt;  // no record yet
  if (size > kMaxRecordBytes) {
    damage = "文件超过 " + std::to_string(kMaxRecordBytes >> 20) + " MiB";
    return std::nullopt;
  }
  std::string error;
  const auto bytes = sys::readFile(memoryPath(values), error);
  if (!bytes) {
    damage = error;
    return std::nullopt;
  }
  if (!text::jsonNestingWithin(*bytes)) {
    damage = "嵌套过深";
    return std::nullopt;
  }
  Record record = Record::parse(*bytes, nullptr, /*allow_exceptions=*/false);
  if (!record.is_object()) {
    damage = "不是 JSON 对象";
    return std::nullopt;
  }
  if (record.empty()) return std::nullopt;
  return record;
}

ProgressRecord::ProgressRecord(const settings::Settings& settings, const settings::RunValues& values,
                               console::Console& console)
    : settings_(settings), values_(values), console_(console) {}

void ProgressRecord::memoryFun(std::size_t startNum, int threadNum, RecordKind kind, const std::string& username,
                               long long getallbean, std::size_t userCount, std::size_t endShopidNum) {
  std::lock_guard lock(mutex_);
  if (kind == RecordKind::Position) {
    if (settings::isTrue(settings_.memory)) {
      const std::string worker = std::to_string(threadNum);
      record_["allShopidNum"] = endShopidNum;
      record_["currUser" + worker] = username;
      record_["t" + worker + "_startNum"] = startNum;
      record_["allUserCount"] = userCount;
    }
  } else {
    Record& beans = record_[username];
    // A total never wraps round, whatever a record brought along from disk.
    beans = text::saturatingAdd(beans.is_number_integer() ? beans.get<long long>() : 0, getallbean);
    Record& joins = record_[username + "_ok"];
    joins = text::saturatingAdd(joins.is_number_integer() ? joins.get<long long>() : 0, 1);
  }
  rewriteLocked();
}

void ProgressRecord::rewriteLocked() {
  std::error_code ignored;
  if (!std::filesystem::is_directory(sys::pathFromUtf8(values_.pwd + "log"), ignored)) return;
  std::string error;
  if (!sys::replaceFile(memoryPath(values_), formatRecord(record_), error)) console_.print(error);
}

std::optional<Record> ProgressRecord::readBack() const {
  std::lock_guard lock(mutex_);
  return getMemory(values_);
}

std::optional<Record> ProgressRecord::readBack(std::string& damage) const {
  std::lock_guard lock(mutex_);
  return readRecord(values_, damage);
}

void ProgressRecord::isMemoryEnable() {
  std::lock_guard lock(mutex_);
  record_ = getMemory(values_).value_or(Record::object());
}

bool rmCount(const settings::RunValues& values) {
  bool removed = true;
  for (const std::string name : {"log/入会汇总.txt", "log/memory.json"}) {
    std::error_code code;
    std::filesystem::remove(sys::pathFromUtf8(values.pwd + name), code);
    removed = removed && !code;
  }
  return removed;
}

std::pair<std::size_t, std::size_t> isMemory(run::RunContext& context, std::size_t startNum1, std::size_t startNum2,
                                             std::size_t midNum, std::size_t endNum,
                                             const std::vector<std::string>& pinNameList) {
  const std::pair defaults{startNum1, startNum2};
  if (!settings::isTrue(context.settings.memory)) {
    rmCount(context.values);
    return defaults;
  }
  std::string damage;
  const auto record = context.record.readBack(damage);
  if (!record) {
    if (!damage.empty()) setAsideDamagedRecord(context, damage);
    return defaults;
  }
  if (const auto wrong = memberOfWrongKind(*record)) {
    setAsideDamagedRecord(context, *wrong);
    return defaults;
  }

  const auto allShopidNum = wholeMember(*record, "allShopidNum");
  if (!allShopidNum) return defaults;
  if (*allShopidNum != static_cast<long long>(endNum)) {
    context.console.message(kShopsChanged);
    rmCount(context.values);
    return defaults;
  }
  const auto allUserCount = wholeMember(*record, "allUserCount");
  if (!allUserCount) return defaults;
  if (*allUserCount != static_cast<long long>(pinNameList.size())) {
    context.console.message(kAccountsChanged);
    rmCount(context.values);
    return defaults;
  }
  const auto currUser1 = textMember(*record, "currUser1");
  const auto currUser2 = textMember(*record, "currUser2");
  if (!currUser1 || !currUser2) return defaults;
  // Both recorded accounts must still be there: when both workers last
  // recorded the same pin, counting it twice would let a replaced account
  // keep the old positions and never visit the shops before them.
  const auto current = [&](const std::string& pin) {
    return std::find(pinNameList.begin(), pinNameList.end(), pin) != pinNameList.end();
  };
  if (!current(*currUser1) || !current(*currUser2)) {
    context.console.print(kAccountsChanged);
    rmCount(context.values);
    return defaults;
  }
  const auto saved1 = positionMember(*record, "t1_startNum");
  const auto saved2 = positionMember(*record, "t2_startNum");
  if (!saved1 || !saved2) return defaults;
  // Worker 1 walks up to midNum (a one-entry list: position 0 alone), worker
  // 2 from midNum to the end; a position outside its half would skip it.
  if (*saved1 >= std::max<std::size_t>(midNum, 1) || *saved2 < midNum || *saved2 >= endNum) {
    setAsideDamagedRecord(context, "位置超出本线程的范围");
    return defaults;
  }
  if (*saved1 + 1 == midNum && *saved2 + 1 == endNum) {
    askAfterFinishedRun(context);
    return defaults;
  }

  context.record.isMemoryEnable();
  std::pair starts = defaults;
  if (*saved1 != 0) {
    starts.first = *saved1;
    context.console.message("已启用记忆功能 memory= True，线程1从第【" + std::to_string(*saved1) + "】店铺开始");
  }
  if (*saved2 != 0) {
    starts.second = *saved2;
    context.console.message("已启用记忆功能 memory= True，线程2从第【" + std::to_string(*saved2) + "】店铺开始");
  }
  return starts;
}

}  // namespace morvane::records
