#include <string_view>

#include "net/http_client.h"
#include "text/ascii.h"

namespace morvane::net {

bool isHttpsAddress(std::string_view url) {
  constexpr std::string_view kScheme = "https://";
  return text::equalsIgnoringAsciiCase(url.substr(0, kScheme.size()), kScheme);
}

}  // namespace morvane::net
