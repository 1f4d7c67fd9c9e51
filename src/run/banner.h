// The banner printed at the start and the end of a run, and the closing
// remarks.
#pragma once

#include <string>

namespace morvane::run {

// Seven lines: empty, rule, boxed blank, boxed title, boxed blank, rule,
// "@Version: " + version. No final line break.
std::string scriptHeader(const std::string& version);

// Where to read more and where new shop lists appear.
std::string closingRemarks();

}  // namespace morvane::run
