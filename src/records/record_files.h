// The record files under log/ and the usage text Readme.md, written only when
// `record` is true; the program never reads them back. One RecordFiles object
// serialises all appends, so entries of different threads never mix. A
// failure prints its description and nothing else happens; nothing is ever
// written outside the working folder and its log/ folder.
#pragma once

#include <mutex>
#include <string>

namespace morvane::run {
struct RunContext;
}

namespace morvane::records {

enum class WriteMode {
  Append,   // the text and a line break, to pwd + "log/" + filename
  Replace,  // the text as the whole content of pwd + filename
};

class RecordFiles {
 public:
  // outfile. Line breaks inside the text are written in the system's form.
  void outfile(run::RunContext& context, const std::string& filename, const std::string& text, WriteMode mode);

 private:
  std::mutex mutex_;  // serialises every write
};

// Saves the usage text as Readme.md in the working folder.
void saveUsageText(run::RunContext& context);

// The usage text, with the version put in.
std::string usageText(const std::string& version);

}  // namespace morvane::records
