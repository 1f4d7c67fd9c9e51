// Prints the usage text that the program writes as Readme.md, for the
// release bundles: with the system's line breaks, or Windows ones (--crlf);
// --version prints the version alone.
#include <iostream>
#include <string_view>

#include "records/record_files.h"
#include "settings/version.h"
#include "text/lines.h"

int main(int argc, char** argv) {
  const std::string_view option = argc > 1 ? argv[1] : "";
  if (option == "--version") {
    std::cout << morvane::settings::kVersion << "\n";
  } else if (option == "--crlf") {
    std::cout << morvane::text::withLineBreaks(morvane::records::usageText(morvane::settings::kVersion), "\r\n");
  } else if (option.empty()) {
    std::cout << morvane::records::usageText(morvane::settings::kVersion);
  } else {
    std::cerr << "usage: usage_text [--crlf|--version]\n";
    return 2;
  }
}
