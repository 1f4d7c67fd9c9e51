#include "records/progress_record.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <system_error>

#include "sys/files.h"
#include "sys/system.h"
#include "text/decimal.h"
#include "text/json.h"
#include "text/json_depth.h"
#include "text/lines.h"

namespace morvane::records {
namespace {

constexpr char kShopsChanged[] = "通知：检测到shopid有更新，本次记忆功能不生效。";
constexpr char kAccountsChanged[] = "通知：检测到您配置的CK有变更，本次记忆功能不生效。";

using text::textMember;
using text::wholeMember;

std::optional<std::size_t> positionMember(const Record& record, const char* key) {
  const auto value = wholeMember(record, key);
  if (!value || *value < 0) return std::nullopt;
  return static_cast<std::size_t>(*value);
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
  std::string error;
  sys::ReadFault fault = sys::ReadFault::None;
  const auto bytes = sys::readFile(memoryPath(values), error, kMaxRecordBytes, &fault);
  if (!bytes) {
    // No record yet, or a folder or pipe in its place: nothing of ours to
    // keep aside (the rewrite says why it cannot save).
    if (fault == sys::ReadFault::NotRegularFile) return std::nullopt;
    if (fault == sys::ReadFault::CannotOpen && !sys::fileExists(memoryPath(values))) return std::nullopt;
    damage = fault == sys::ReadFault::TooLarge ? "文件超过 " + std::to_string(kMaxRecordBytes >> 20) + " MiB" : error;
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

std::optional<long long> ProgressRecord::memoryFun(std::size_t startNum, int threadNum, RecordKind kind,
                                                   const std::string& username, long long getallbean,
                                                   std::size_t userCount, std::size_t endShopidNum) {
  std::lock_guard lock(mutex_);
  std::optional<long long> total;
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
    total = text::saturatingAdd(beans.is_number_integer() ? beans.get<long long>() : 0, getallbean);
    beans = *total;
    Record& joins = record_[username + "_ok"];
    joins = text::saturatingAdd(joins.is_number_integer() ? joins.get<long long>() : 0, 1);
  }
  rewriteLocked();
  return total;
}

// A file that is no record would be overwritten by the walk's first
// rewrite; it is kept beside it instead, for the user to look at.
void ProgressRecord::setAsideDamagedRecord(const console::Clock& clock, const std::string& damage) {
  const std::string stamp = console::formatLocalTime(clock, "%Y%m%d-%H%M%S");
  std::string kept = "log/memory.json.damaged-" + stamp;
  for (int n = 2; sys::fileExists(values_.pwd + kept); ++n) {
    kept = "log/memory.json.damaged-" + stamp + "-" + std::to_string(n);
  }
  std::string reason;
  const bool keptAside = sys::renameFile(memoryPath(values_), values_.pwd + kept, reason);
  console_.print("log/memory.json 不是有效的进度记录（" + damage + "）" +
                 (keptAside ? "，已另存为 " + kept : "，且无法另存：" + reason) + "，本次从头开始");
}

void ProgressRecord::noteUnsavedLocked(const std::string& why) {
  // Said once for a run of failures, not at every position.
  if (unsaved_.empty()) console_.print("进度记录 log/memory.json 无法保存：" + why + "，本次统计以运行中的记录为准");
  unsaved_ = why;
}

void ProgressRecord::rewriteLocked() {
  if (!sys::isFolder(values_.pwd + "log")) {
    // Start-up has said why the folder is missing; the totals still count.
    unsaved_ = "log 文件夹不存在";
    return;
  }
  std::string error;
  if (!sys::replaceFile(memoryPath(values_), formatRecord(record_), error)) {
    noteUnsavedLocked(error);
    return;
  }
  unsaved_.clear();
}

void ProgressRecord::removeOldRecord() {
  std::string error;
  if (rmCount(values_, error)) return;
  std::lock_guard lock(mutex_);
  noteUnsavedLocked(error);
}

ProgressRecord::Totals ProgressRecord::totals() const {
  std::lock_guard lock(mutex_);
  if (!unsaved_.empty()) return {record_, unsaved_};
  if (auto record = getMemory(values_)) return {std::move(record), ""};
  if (!sys::fileExists(memoryPath(values_))) return {};
  return {record_, ""};  // there, but holding no record: what the run holds counts
}

std::optional<Record> ProgressRecord::readBack(std::string& damage) const {
  std::lock_guard lock(mutex_);
  return readRecord(values_, damage);
}

void ProgressRecord::isMemoryEnable() {
  std::lock_guard lock(mutex_);
  record_ = getMemory(values_).value_or(Record::object());
}

bool rmCount(const settings::RunValues& values, std::string& error) {
  bool removed = true;
  for (const std::string_view name : {"log/入会汇总.txt", "log/memory.json"}) {
    std::string reason;
    const bool gone = sys::removeFile(values.pwd + std::string(name), reason);
    if (!gone && removed) error = std::string("无法删除 ").append(name).append("：").append(reason);
    removed = removed && gone;
  }
  return removed;
}

ResumeDecision ProgressRecord::isMemory(const console::Clock& clock, std::size_t startNum1, std::size_t startNum2,
                                        std::size_t midNum, std::size_t endNum,
                                        const std::vector<std::string>& pinNameList) {
  const ResumeDecision defaults{ResumeDecision::Kind::Afresh, startNum1, startNum2};
  if (!settings::isTrue(settings_.memory)) {
    removeOldRecord();
    return defaults;
  }
  std::string damage;
  const auto record = readBack(damage);
  if (!record) {
    if (!damage.empty()) setAsideDamagedRecord(clock, damage);
    return defaults;
  }
  if (const auto wrong = memberOfWrongKind(*record)) {
    setAsideDamagedRecord(clock, *wrong);
    return defaults;
  }

  const auto allShopidNum = wholeMember(*record, "allShopidNum");
  if (!allShopidNum) return defaults;
  if (*allShopidNum != static_cast<long long>(endNum)) {
    console_.message(kShopsChanged);
    removeOldRecord();
    return defaults;
  }
  const auto allUserCount = wholeMember(*record, "allUserCount");
  if (!allUserCount) return defaults;
  if (*allUserCount != static_cast<long long>(pinNameList.size())) {
    console_.message(kAccountsChanged);
    removeOldRecord();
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
    console_.print(kAccountsChanged);
    removeOldRecord();
    return defaults;
  }
  const auto saved1 = positionMember(*record, "t1_startNum");
  const auto saved2 = positionMember(*record, "t2_startNum");
  if (!saved1 || !saved2) return defaults;
  // Worker 1 walks up to midNum (a one-entry list: position 0 alone), worker
  // 2 from midNum to the end; a position outside its half would skip it.
  if (*saved1 >= std::max<std::size_t>(midNum, 1) || *saved2 < midNum || *saved2 >= endNum) {
    setAsideDamagedRecord(clock, "位置超出本线程的范围");
    return defaults;
  }
  if (*saved1 + 1 == midNum && *saved2 + 1 == endNum) {
    return {ResumeDecision::Kind::AllDone, startNum1, startNum2};
  }

  isMemoryEnable();
  ResumeDecision starts{ResumeDecision::Kind::Resume, startNum1, startNum2};
  if (*saved1 != 0) {
    starts.startNum1 = *saved1;
    console_.message("已启用记忆功能 memory= True，线程1从第【" + std::to_string(*saved1) + "】店铺开始");
  }
  if (*saved2 != 0) {
    starts.startNum2 = *saved2;
    console_.message("已启用记忆功能 memory= True，线程2从第【" + std::to_string(*saved2) + "】店铺开始");
  }
  return starts;
}

}  // namespace morvane::records
