// The progress record log/memory.json: positions of the two workers and
// every account's bean total and join count. File shape (4-blank indent,
// members in the order first added, non-ASCII as lower-case \u escapes, "{}"
// when empty, no line break after the closing brace):
//   {
//       "allShopidNum": 120,
//       "currUser1": "pin-a",
//       "t1_startNum": 40,
//       "allUserCount": 2,
//       "currUser2": "pin-b",
//       "t2_startNum": 90,
//       "pin-a": 30,
//       "pin-a_ok": 2
//   }
// ProgressRecord owns the record and its file: every update and the rewrite
// that follows it happen under one lock, and so does reading the file back,
// so the file always holds a record that existed in memory. The rewrite
// replaces the file atomically, so neither a reader nor a crash ever meets a
// torn file. When the file cannot be saved (a full disk, a folder that is
// not ours) one line says why, and the run's totals come from memory.
// Safe from both workers and all concurrent tasks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "console/clock.h"
#include "console/console.h"
#include "settings/run_values.h"
#include "settings/settings.h"

namespace morvane::records {

using Record = nlohmann::ordered_json;

// pwd + "log/memory.json".
std::string memoryPath(const settings::RunValues& values);

// The file's text for a record.
std::string formatRecord(const Record& record);

// A record file larger than this is no record of ours (a thousand accounts
// take a few dozen KiB).
inline constexpr std::uintmax_t kMaxRecordBytes = std::uintmax_t{16} << 20;

// The record in the file, or nullopt when the file is missing, unreadable or
// holds anything but a JSON object with at least one member.
std::optional<Record> getMemory(const settings::RunValues& values);
// The same, and when a file exists but holds no record (unreadable, too
// large, nested too deep, not JSON, not an object), why in `damage`.
std::optional<Record> readRecord(const settings::RunValues& values, std::string& damage);

enum class RecordKind { Position, Join };

// What the record says about where the workers start.
struct ResumeDecision {
  enum class Kind {
    Afresh,   // from the given starts (no usable record, memory off, or a changed list or account set)
    Resume,   // from the saved positions, with the record's totals
    AllDone,  // the previous run had finished both halves: ask whether to run again
  };
  Kind kind = Kind::Afresh;
  std::size_t startNum1 = 0;
  std::size_t startNum2 = 0;
};

class ProgressRecord {
 public:
  ProgressRecord(const settings::Settings& settings, const settings::RunValues& values, console::Console& console);

  // memoryFun: a position (worker `threadNum` at `startNum` for `username`,
  // only while memory is true) or a join (`getallbean` beans for
  // `username`), then the whole record is rewritten to the file. A join
  // answers with the account's new total; a position with nullopt.
  std::optional<long long> memoryFun(std::size_t startNum, int threadNum, RecordKind kind, const std::string& username,
                                     long long getallbean, std::size_t userCount, std::size_t endShopidNum);

  // isMemory, the resume decision: where the two workers start. With
  // memory off the record and the summary are deleted. A file that is no
  // usable record (not JSON, a member of the wrong kind, a position outside
  // its worker's half) is moved aside to log/memory.json.damaged-<date-time>
  // (the clock's local time) with a line saying so, and the run starts
  // afresh. On Resume the in-memory record becomes the file's.
  ResumeDecision isMemory(const console::Clock& clock, std::size_t startNum1, std::size_t startNum2, std::size_t midNum,
                          std::size_t endNum, const std::vector<std::string>& pinNameList);

  // What the end-of-run statistics read, and why it is not the file.
  struct Totals {
    std::optional<Record> record;  // nullopt: no record at all (no file, nothing unsaved)
    std::string unsaved;           // set when the record is the run's own, not the file's: why
  };
  // The file read back while it holds what the run holds; otherwise (a
  // rewrite or the removal of an old record failed, or the file holds no
  // record) the record as the run holds it in memory: the totals it resumed
  // plus its own joins.
  Totals totals() const;

  // isMemoryEnable: the in-memory record becomes what the file holds.
  void isMemoryEnable();

 private:
  // readRecord under the record's lock.
  std::optional<Record> readBack(std::string& damage) const;
  void rewriteLocked();
  void setAsideDamagedRecord(const console::Clock& clock, const std::string& damage);
  // rmCount; a failure leaves an old record in the file that the run does
  // not hold, which is said once and remembered.
  void removeOldRecord();
  void noteUnsavedLocked(const std::string& why);

  const settings::Settings& settings_;
  const settings::RunValues& values_;
  console::Console& console_;
  mutable std::mutex mutex_;  // guards record_ and the file
  Record record_ = Record::object();
  // Why the file does not hold record_ (the last rewrite or removal
  // failed); empty while it does. Guarded by mutex_.
  std::string unsaved_;
};

// rmCount: deletes log/入会汇总.txt, then log/memory.json, each if it exists.
// False when a deletion failed, with why in `error`.
bool rmCount(const settings::RunValues& values, std::string& error);

}  // namespace morvane::records
