/*
 * Writes one text to one file, appended under log/ or as the whole content of a file in the
 * working folder. The `record` setting gates both, so saveUsageText writes nothing when it is off.
 * A failed write ends as a printed line.
 */
#include "records/record_files.h"

#include "sys/files.h"
#include "sys/system.h"
#include "text/lines.h"
#include "text/printable.h"

namespace morvane::records {
namespace {

// A name that would leave its folder (a path separator, a parent step) or
// that no file system takes (a NUL) cannot name a record file.
bool isPlainFileName(const std::string& name) {
  // The length 3 keeps the NUL in the set; without it the literal would end there. Dots inside a
  // longer name, as in "a..b", pass.
  return !name.empty() && name.find_first_of(std::string("/\\\0", 3)) == std::string::npos && name != "." &&
         name != "..";
}

bool appendLine(const std::string& path, const std::string& text, std::string& error) {
  return sys::appendToFile(path, text + std::string(sys::lineBreak()), error);
}

}  // namespace

RecordFiles::RecordFiles(const settings::Settings& settings, const settings::RunValues& values,
                         console::Console& console)
    : settings_(settings), values_(values), console_(console) {}

void RecordFiles::outfile(const std::string& name, const std::string& text, WriteMode mode) {
  if (!settings::isTrue(settings_.record)) return;
  std::string error;
  // Filtered before the check, so the name checked is exactly the one put into the path.
  const std::string filename = text::printableFileName(name);
  if (!isPlainFileName(filename)) {
    console_.print("无法写入记录文件【" + filename + "】：文件名中含有路径分隔符或不能用于文件名的字符");
    return;
  }
  std::lock_guard lock(mutex_);
  const std::string content = text::withLineBreaks(text::printable(text, text::Layout::Keep), sys::lineBreak());
  const bool written = mode == WriteMode::Append ? appendLine(values_.pwd + "log/" + filename, content, error)
                                                 : sys::replaceFile(values_.pwd + filename, content, error);
  if (!written) console_.print(error);
}

void saveUsageText(RecordFiles& files, const std::string& version) {
  files.outfile("Readme.md", usageText(version), WriteMode::Replace);
}

}  // namespace morvane::records
