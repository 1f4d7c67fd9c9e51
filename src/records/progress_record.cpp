#include "records/progress_record.h"

#include "sys/files.h"

namespace morvane::records {

std::string memoryPath(const settings::RunValues& values) { return values.pwd + "log/memory.json"; }

std::optional<Record> getMemory(const settings::RunValues& values) {
  std::string error;
  const auto bytes = sys::readFile(memoryPath(values), error);
  if (!bytes) return std::nullopt;
  Record record = Record::parse(*bytes, nullptr, /*allow_exceptions=*/false);
  if (!record.is_object() || record.empty()) return std::nullopt;
  return record;
}

// Not built yet: the walk always starts at the default positions.
std::pair<std::size_t, std::size_t> isMemory(run::RunContext&, std::size_t startNum1, std::size_t startNum2,
                                             std::size_t, std::size_t, const std::vector<std::string>&) {
  return {startNum1, startNum2};
}

}  // namespace morvane::records
