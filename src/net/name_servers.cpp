/*
 * Turns resolver configuration text into a comma-separated server list, line by line and word by
 * word, dropping lines that do not fit. Files are reached only through the reader passed in, and
 * nothing is kept between calls.
 */
#include "net/name_servers.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "sys/files.h"

namespace morvane::net {

namespace {

// The '\r' keeps a CRLF line end from sticking to the address.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// The words of a line, up to a comment.
std::vector<std::string_view> wordsOf(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && isBlank(line[i])) ++i;
    if (i == line.size() || line[i] == '#' || line[i] == ';') break;
    const std::size_t start = i;
    while (i < line.size() && !isBlank(line[i]) && line[i] != '#' && line[i] != ';') ++i;
    words.push_back(line.substr(start, i - start));
  }
  return words;
}

// Only the characters of an address: a file that says more is not read.
bool isAddress(std::string_view word) {
  if (word.empty()) return false;
  for (const char c : word) {
    // Commas and brackets fail too, so a word cannot break the joined list; "fe80::1%eth0" fails
    // at '%' and its line is skipped.
    const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == '.' || c == ':';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

std::string nameServersIn(std::string_view resolvConf) {
  std::string servers;
  std::size_t start = 0;
  while (start <= resolvConf.size()) {
    // Without a final newline, find gives npos, which min turns into the text's end.
    const std::size_t end = std::min(resolvConf.find('\n', start), resolvConf.size());
    const auto words = wordsOf(resolvConf.substr(start, end - start));
    if (words.size() >= 2 && words[0] == "nameserver" && isAddress(words[1])) {
      if (!servers.empty()) servers += ',';
      // A colon marks IPv6: "2001:db8::1" becomes "[2001:db8::1]", keeping its colons apart from a
      // port's.
      const bool ipv6 = words[1].find(':') != std::string_view::npos;
      servers += ipv6 ? "[" + std::string(words[1]) + "]" : std::string(words[1]);
    }
    start = end + 1;
  }
  return servers;
}

std::string nameServersFor(const sys::EnvironmentLookup& lookup, const TextReader& read) {
  // Tests presence, not content: an empty file also ends the search.
  if (read("/etc/resolv.conf")) return "";
  const auto prefix = lookup("PREFIX");
  if (!prefix || prefix->empty()) return "";
  const auto own = read(*prefix + "/etc/resolv.conf");
  return own ? nameServersIn(*own) : "";
}

std::optional<std::string> readSmallTextFile(const std::string& path) {
  std::string error;
  return sys::readFile(path, error, std::uintmax_t{64} << 10);
}

}  // namespace morvane::net
