/*
 * Judges addresses by their text alone, without looking up a name, and shortens them for display.
 * isPrivateHttpAddress() cuts out the host, checks the port and hands the host to the IPv4 and
 * IPv6 tests; a host name fails both, "localhost" included.
 */
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "net/http_client.h"
#include "text/ascii.h"
#include "text/printable.h"

namespace morvane::net {
namespace {

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  // substr() stops at the end of a shorter text, which then differs in length and does not match.
  return text::equalsIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

// Four decimal parts of 0 to 255 without leading zeros (which some readers
// take for octal).
std::optional<std::array<int, 4>> ipv4Parts(std::string_view host) {
  std::array<int, 4> parts{};
  std::size_t at = 0;
  for (std::size_t index = 0; index < 4; ++index) {
    if (index > 0) {
      if (at >= host.size() || host[at] != '.') return std::nullopt;
      ++at;
    }
    const std::size_t start = at;
    int value = 0;
    // Stops after three digits, so value stays below 1000. In "1234.0.0.1" the leftover 4 stands
    // where a dot is due, and the host is refused.
    while (at < host.size() && host[at] >= '0' && host[at] <= '9' && at - start < 3) {
      value = value * 10 + (host[at] - '0');
      ++at;
    }
    const std::size_t digits = at - start;
    if (digits == 0 || value > 255 || (digits > 1 && host[start] == '0')) return std::nullopt;
    parts[index] = value;
  }
  if (at != host.size()) return std::nullopt;
  return parts;
}

bool privateIpv4(std::string_view host) {
  const auto parts = ipv4Parts(host);
  if (!parts) return false;
  const auto [a, b, c, d] = *parts;
  (void)c;
  (void)d;
  // Loopback and the private ranges; of 172, just 172.16 to 172.31 belong.
  return a == 127 || a == 10 || (a == 172 && b >= 16 && b <= 31) || (a == 192 && b == 168);
}

// "[::1]", or "[fcXX:…]" / "[fdXX:…]" of hexadecimal digits and colons.
bool privateIpv6(std::string_view host) {
  if (host.size() < 3 || host.front() != '[' || host.back() != ']') return false;
  const std::string_view inner = host.substr(1, host.size() - 2);
  if (inner == "::1") return true;
  for (const char c : inner) {
    const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex && c != ':') return false;
  }
  const std::size_t colon = inner.find(':');
  // The first group must have four digits, as a shorter one has leading zeros left out: "fd12::1"
  // passes, while "fd1::1" means 0fd1 and does not.
  if (colon != 4) return false;
  const std::string_view lead = inner.substr(0, 2);
  return text::equalsIgnoringAsciiCase(lead, "fc") || text::equalsIgnoringAsciiCase(lead, "fd");
}

}  // namespace

std::string shownAddress(std::string_view url) {
  std::string_view shown = url.substr(0, url.find_first_of("?#"));
  const std::size_t scheme = shown.find("://");
  const std::size_t authority = scheme == std::string_view::npos ? 0 : scheme + 3;
  const std::size_t path = std::min(shown.find('/', authority), shown.size());
  const std::size_t at = shown.substr(0, path).rfind('@');
  if (at == std::string_view::npos || at < authority) return text::printable(shown, text::Layout::Drop);
  return text::printable(std::string(shown.substr(0, authority)).append(shown.substr(at + 1)), text::Layout::Drop);
}

bool isHttpsAddress(std::string_view url) { return startsWithIgnoringCase(url, "https://"); }

bool isPrivateHttpAddress(std::string_view url) {
  constexpr std::string_view kScheme = "http://";
  if (!startsWithIgnoringCase(url, kScheme)) return false;
  std::string_view authority = url.substr(kScheme.size());
  authority = authority.substr(0, authority.find_first_of("/?#"));
  if (authority.find('@') != std::string_view::npos || authority.find('%') != std::string_view::npos) return false;
  // The port, when given: digits after the last ":" past any "]".
  const std::size_t bracket = authority.rfind(']');
  const std::size_t colon = authority.rfind(':');
  std::string_view host = authority;
  // A colon inside the brackets belongs to the IPv6 address; in "[::1]:8080" the one at 5, past
  // the bracket at 4, starts the port.
  if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
    const std::string_view port = authority.substr(colon + 1);
    // Length and digits are checked before stoi, which therefore cannot throw; "70000" gets that
    // far and is refused by its value.
    if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string_view::npos ||
        std::stoi(std::string(port)) > 65535)
      return false;
    host = authority.substr(0, colon);
  }
  return privateIpv4(host) || privateIpv6(host);
}

}  // namespace morvane::net
