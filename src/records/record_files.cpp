#include "records/record_files.h"

namespace morvane::records {

// Not built yet: nothing is written.
void outfile(run::RunContext&, const std::string&, const std::string&, WriteMode) {}

void saveUsageText(run::RunContext&) {}

}  // namespace morvane::records
