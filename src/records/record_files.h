// The record files under log/ and the usage text Readme.md, written only when
// `record` is true; the program never reads them back. One RecordFiles object
// serialises all appends, so entries of different threads never mix. A
// failure prints its description and nothing else happens; nothing is ever
// written outside the working folder and its log/ folder.
#pragma once

#include <mutex>
#include <string>

#include "console/console.h"
#include "settings/run_values.h"
#include "settings/settings.h"

namespace morvane::records {

enum class WriteMode {
  Append,   // the text and a line break, to pwd + "log/" + filename
  Replace,  // the text as the whole content of pwd + filename
};

class RecordFiles {
 public:
  RecordFiles(const settings::Settings& settings, const settings::RunValues& values, console::Console& console);

  // outfile. The text passes the printable filter and its line breaks are
  // written in the system's form; the name passes the file-name filter
  // (printableFileName), so a nickname's control or invisible characters
  // never reach the folder. An append is whole or not there at all.
  void outfile(const std::string& name, const std::string& text, WriteMode mode);

 private:
  const settings::Settings& settings_;
  const settings::RunValues& values_;
  console::Console& console_;
  std::mutex mutex_;  // serialises every write
};

// Saves the usage text as Readme.md in the working folder.
void saveUsageText(RecordFiles& files, const std::string& version);

// The usage text, with the version put in.
std::string usageText(const std::string& version);

}  // namespace morvane::records
