#include <gtest/gtest.h>

#include "net/http_client.h"

namespace morvane::net {
namespace {

TEST(AddressTest, OnlyLiteralAddressesOnTheUsersOwnNetworkMayBePlain) {
  const std::pair<const char*, bool> cases[] = {
      {"http://127.0.0.1", true},
      {"http://127.8.9.10:8080/message", true},
      {"HTTP://10.0.0.5:80?x=1", true},
      {"http://172.16.0.1/", true},
      {"http://172.31.255.255", true},
      {"http://192.168.1.20:2586/topic", true},
      {"http://[::1]:8080/", true},
      {"http://[fd12:3456::1]/", true},
      {"http://[FC00::1]", true},
      {"http://172.32.0.1", false},  // past 172.16.0.0/12
      {"http://192.169.0.1", false},
      {"http://8.8.8.8", false},
      {"http://localhost:8080", false},  // a name, whatever it points at
      {"http://10.0.0.1.example.com", false},
      {"http://10.0.0.1@example.com/", false},
      {"http://example.com/?x=http://10.0.0.1", false},
      {"http://010.0.0.1", false},  // read as octal by some
      {"http://10.0.0.256", false},
      {"http://10.0.0", false},
      {"http://10.0.0.1:", false},
      {"http://10.0.0.1:99999", false},
      {"http://[fe80::1]", false},
      {"http://[2001:db8::1]", false},
      {"https://10.0.0.1", false},  // not plain: nothing to allow
      {"ftp://10.0.0.1", false},
  };
  for (const auto& [url, plainAllowed] : cases) EXPECT_EQ(isPrivateHttpAddress(url), plainAllowed) << url;
}

// No user part, password, query or fragment ever reaches a printed line.
TEST(AddressTest, AShownAddressCarriesNoCredentialsOrQuery) {
  const std::pair<std::string, std::string> cases[] = {
      {"https://user:password@mirror.example/notice.json", "https://mirror.example/notice.json"},
      {"HTTPS://user@mirror.example:8443/a/b", "HTTPS://mirror.example:8443/a/b"},
      {"https://u:p@ss@mirror.example/x?token=k3y", "https://mirror.example/x"},
      {"https://mirror.example/path@with-at?key=k3y#frag", "https://mirror.example/path@with-at"},
      {"https://user:password@mirror.example", "https://mirror.example"},
      {"https://mirror.example/notice.json", "https://mirror.example/notice.json"},
      {"user:password@mirror.example/x", "mirror.example/x"},
      {"https://mirror.example/\x1b[2Jx", "https://mirror.example/\xef\xbf\xbd[2Jx"},
  };
  for (const auto& [url, shown] : cases) EXPECT_EQ(shownAddress(url), shown) << url;
}

}  // namespace
}  // namespace morvane::net
