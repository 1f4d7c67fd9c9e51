// The names of replaceFile's temporary files, "<name>.tmp-<pid>-<n>", shared
// by each system's implementation.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace morvane::sys {

// The temporary file beside `target` for process `pid`'s `counter`th write.
std::string temporaryName(const std::string& target, long pid, unsigned counter);

// The process id in a folder entry that is a temporary file of the file
// named `name`, or nullopt when the entry is not of that form.
std::optional<long> temporaryOwner(std::string_view entry, std::string_view name);

}  // namespace morvane::sys
