// The loopback test platform as a program of its own, for trying Morvane by
// hand: ten shops (ids 101-110, 20 beans each, shop 105 below a threshold of
// 10) and three accounts (jd_a, jd_b, jd_c; jd_b expired). Prints the
// environment a run needs and the cookie text, then serves until ended.
//
//   build/tests/demo_platform
#include <chrono>
#include <iostream>
#include <thread>

#include "testkit/test_certificates.h"
#include "testkit/test_platform.h"

int main() {
  using namespace morvane::testkit;
  TestPlatform platform;
  const std::vector<PlatformAccount> accounts = {{"jd_a", "甲"}, {"jd_b", std::nullopt}, {"jd_c", "丙"}};
  std::string cookies;
  for (const auto& account : accounts) {
    platform.addAccount(account);
    cookies += (cookies.empty() ? "" : "&") + account.cookie();
  }
  for (int i = 0; i < 10; ++i) {
    PlatformShop shop = shopWith(std::to_string(101 + i), std::to_string(201 + i));
    shop.rules = Json::array({couponRule(), beanRule(i == 4 ? 5 : 20, 9001 + i)});
    platform.addShop(shop);
  }
  for (const auto& [name, value] : platform.environment()) std::cout << "export " << name << "=" << value << "\n";
  std::cout << "export JD_COOKIE='" << cookies << "'\n" << std::flush;
  while (true) std::this_thread::sleep_for(std::chrono::hours(1));
}
