// GBK text, the configuration file's fallback encoding, read as UTF-8. The
// table is glibc's GBK character map, built into the program (generated at
// build time), so that reading needs no conversion modules of the system: a
// static program has none. Pure; safe from any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace morvane::text {

// The bytes as UTF-8, or nullopt when they are not valid GBK (a pair that
// means nothing, a byte that starts no character, a pair cut short).
std::optional<std::string> gbkToUtf8(std::string_view bytes);

}  // namespace morvane::text
