// A guard for JSON texts from outside or from disk: the reader builds any
// depth, but printing, copying and destroying a deeply nested value recurse,
// and a few hundred thousand levels overflow a thread's stack.
#pragma once

#include <cstddef>
#include <string_view>

namespace morvane::text {

// Nesting deeper than any answer or record of ours comes near.
inline constexpr std::size_t kMaxJsonDepth = 256;

// True when no array or object in `json` nests deeper than `limit` levels.
// Brackets inside strings do not count; the text need not be valid JSON.
// Linear time, no allocation.
bool jsonNestingWithin(std::string_view json, std::size_t limit = kMaxJsonDepth);

}  // namespace morvane::text
