// Compressing answers the way servers do.
#pragma once

#include <string>
#include <string_view>

namespace morvane::sandbox {

std::string gzipCompress(std::string_view data);
// HTTP's "deflate": the zlib format.
std::string deflateCompress(std::string_view data);

}  // namespace morvane::sandbox
