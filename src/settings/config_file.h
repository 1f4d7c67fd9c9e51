// Reading MorvaneConfig.ini, section [main], into the Settings record: the
// keys in the file's order, each by the reader of its kind, stopping at the
// first failure (keys already taken keep their values). A file that cannot be
// read as UTF-8 INI text is rewritten once without a leading byte-order mark
// (only when it has one) and read again, then read as GBK. Main thread, start-up only.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "settings/settings.h"

namespace morvane::settings {

// The largest configuration file read: far above any real one (the longest
// cookie texts take a few hundred KB).
inline constexpr std::uintmax_t kMaxConfigBytes = std::uintmax_t{16} << 20;

// Returns nullopt when every key was taken, otherwise a short description of
// the failure that ended the reading: the key and why, and the keys of
// [main] that the file holds after it, which are left unread; for a missing
// file, the folder where it was looked for. A path that is no regular file,
// or a file above kMaxConfigBytes, is refused at once, never waited for or
// read. The channels' own sections (and their keys written in [main]) are
// taken too, whatever becomes of [main]; what in them is not understood is
// described in `notes`.
std::optional<std::string> readConfigFile(const std::string& path, Settings& settings,
                                          std::vector<std::string>* notes = nullptr);

}  // namespace morvane::settings
