// Console texts of file failures, shared by each system's implementation.
#pragma once

#include <cstdint>
#include <string>

#include "sys/files.h"

namespace morvane::sys {

// The line for a read refused as NotRegularFile or TooLarge (over `maxBytes`).
std::string describeReadRefusal(const std::string& path, ReadFault fault, std::uintmax_t maxBytes);

// The line for an append refused because the path is no regular file.
std::string describeAppendRefusal(const std::string& path);

}  // namespace morvane::sys
