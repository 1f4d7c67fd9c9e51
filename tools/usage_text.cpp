// Prints the usage text that the program writes as Readme.md, with Windows
// line breaks, for the Windows release (scripts/build-windows).
#include <iostream>

#include "records/record_files.h"
#include "settings/run_values.h"
#include "text/lines.h"

int main() {
  std::cout << morvane::text::withLineBreaks(morvane::records::usageText(morvane::settings::kVersion), "\r\n");
}
