// The progress record log/memory.json: positions of the two workers and
// every account's bean total and join count. File shape (4-blank indent,
// members in insertion order, non-ASCII as \u escapes, "{}" when empty):
//   {
//       "allShopidNum": 120,
//       "currUser1": "pin-a",
//       "t1_startNum": 40,
//       "currUser2": "pin-a",
//       "t2_startNum": 90,
//       "allUserCount": 2,
//       "pin-a": 30,
//       "pin-a_ok": 2
//   }
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "run/run_context.h"

namespace morvane::records {

using Record = nlohmann::ordered_json;

// pwd + "log/memory.json".
std::string memoryPath(const settings::RunValues& values);

// The record in the file, or nullopt when the file is missing, unreadable or
// holds anything but a JSON object with at least one member.
std::optional<Record> getMemory(const settings::RunValues& values);

// The resume decision: the two workers' start positions.
std::pair<std::size_t, std::size_t> isMemory(run::RunContext& context, std::size_t startNum1, std::size_t startNum2,
                                             std::size_t midNum, std::size_t endNum,
                                             const std::vector<std::string>& pinNameList);

}  // namespace morvane::records
