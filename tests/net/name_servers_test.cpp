#include "net/name_servers.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

namespace morvane::net {
namespace {

TEST(NameServersTest, TheServersOfAResolvConfAsLibcurlTakesThem) {
  struct Case {
    std::string text, servers;
  };
  const Case cases[] = {
      {"nameserver 8.8.8.8\nnameserver 1.1.1.1\n", "8.8.8.8,1.1.1.1"},
      {"# the terminal's own\nnameserver\t9.9.9.9 # quad nine\r\noptions ndots:1\n", "9.9.9.9"},
      {"nameserver 2001:4860:4860::8888", "[2001:4860:4860::8888]"},
      {"search lan\n  nameserver 127.0.0.1\n", "127.0.0.1"},
      {"nameserver evil.example,1.2.3.4\nnameserver 10.0.0.1;x\n", "10.0.0.1"},  // only addresses are taken
      {"; nameserver 8.8.8.8\n", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(nameServersIn(c.text), c.servers) << c.text;
}

TEST(NameServersTest, OnlyAMissingSystemFileBringsThePrefixFileIn) {
  struct Case {
    const char* what;
    std::optional<std::string> prefix;
    std::map<std::string, std::string> files;
    std::string servers;
  };
  const std::string own = "/data/data/com.termux/files/usr";
  const Case cases[] = {
      {"the system's file serves",
       own,
       {{"/etc/resolv.conf", ""}, {own + "/etc/resolv.conf", "nameserver 1.1.1.1"}},
       ""},
      {"the Android terminal",
       own,
       {{own + "/etc/resolv.conf", "nameserver 1.1.1.1\nnameserver 8.8.4.4"}},
       "1.1.1.1,8.8.4.4"},
      {"no PREFIX", std::nullopt, {{own + "/etc/resolv.conf", "nameserver 1.1.1.1"}}, ""},
      {"neither file", own, {}, ""},
  };
  for (const Case& c : cases) {
    const auto servers =
        nameServersFor([&](const std::string& name) { return name == "PREFIX" ? c.prefix : std::nullopt; },
                       [&](const std::string& path) -> std::optional<std::string> {
                         const auto it = c.files.find(path);
                         if (it == c.files.end()) return std::nullopt;
                         return it->second;
                       });
    EXPECT_EQ(servers, c.servers) << c.what;
  }
}

}  // namespace
}  // namespace morvane::net
