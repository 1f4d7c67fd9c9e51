// Where text may be cut so that what a reader sees as one character stays
// whole: a letter with its combining accents, an emoji with its skin tone,
// variation selector or keycap, an emoji sequence joined with U+200D, a
// flag's pair of regional indicators. A simplified reading of Unicode's
// extended grapheme clusters, enough for the text of reports. Pure.
#pragma once

#include <cstddef>
#include <string_view>

namespace morvane::text {

// The length in bytes of the cluster that starts at `at`.
std::size_t clusterLength(std::string_view text, std::size_t at);

}  // namespace morvane::text
