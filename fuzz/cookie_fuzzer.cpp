// The cookie text: cut into account segments, each segment's pin decoded.
#include "fuzz_world.h"
#include "platform/account_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace morvane;
  for (const std::string& segment : platform::cutCookieSegments(fuzz::bytesOf(data, size))) {
    platform::pinOf(segment);
  }
  return 0;
}
