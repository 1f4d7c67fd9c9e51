/*
 * Counts open brackets in one pass, ignoring those inside strings, and stops at the first that
 * goes beyond the limit.
 */
#include "text/json_depth.h"

namespace morvane::text {

bool jsonNestingWithin(std::string_view json, std::size_t limit) {
  std::size_t depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < json.size(); ++i) {
    const char c = json[i];
    if (inString) {
      if (c == '\\') {
        ++i;  // the escaped character cannot end the string
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return false;
    } else if ((c == ']' || c == '}') && depth > 0) {
      // Skipped at depth 0, where a stray closing bracket would wrap the unsigned count round to a
      // huge one.
      --depth;
    }
  }
  return true;
}

}  // namespace morvane::text
