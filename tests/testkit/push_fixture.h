// A run's context with the push services on one loopback server, each
// channel pointed at it, and the answers each service gives to choose.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "testkit/environment_map.h"
#include "testkit/run_fixture.h"
#include "testkit/test_world.h"
#include "testkit/wire_tap.h"

namespace morvane::testkit {

class PushFixture : public RunFixture {
 protected:
  // The services keep their rates by the run's (fake) clock.
  PushFixture() {
    pushServices_ = pushes_.pushServices();
    // Monotonic time advances only through the fake clock's sleeps, so a test can pass a rate
    // window without real waiting.
    pushes_.setClock([this] { return clock_.monotonicNow(); });
  }

  // Every channel's settings: the sandbox's made-up values, which the
  // demo's settings file carries too.
  void configureEveryChannel() {
    for (const auto& [key, value] : pushes_.madeUpValues()) settings_.channels[key] = value;
  }
  // A made-up value of the sandbox ("TG_BOT_TOKEN"), as configureEveryChannel sets it.
  std::string madeUp(std::string_view key) const {
    const auto values = pushes_.madeUpValues();
    const auto value = values.find(key);
    EXPECT_NE(value, values.end()) << key;
    return value == values.end() ? std::string() : value->second;
  }

  // The service of that MORVANE_<SERVICE>_URL at `address`, the others here.
  void replaceService(const std::string& variable, const std::string& address) {
    std::map<std::string, std::string> variables = pushes_.environment();
    variables[variable] = address;
    pushServices_ = push::ServiceAddresses(environmentOf(variables));
  }

  RecordedRequest only() {
    const auto requests = pushes_.tap().requests();
    EXPECT_EQ(requests.size(), 1u);
    return requests.empty() ? RecordedRequest{} : requests[0];
  }
  // No token, key, secret or password reached the console: the values the
  // tests here set, and the made-up ones of configureEveryChannel.
  void expectNoSecretPrinted() {
    std::vector<std::string> secrets = {
        "123:tgtoken",  "pptoken",     "barkkey",     "corpsecret", "tok123",    "sctkey",
        "botkey",       "ddtoken",     "SECddsecret", "fskey",      "fssecret",  "ntfytopic",
        "tk_ntfytoken", "gotifytoken", "PDUdeerkey",  "AT_wxtoken", "hooktoken", sandbox::SmtpServer::kPassword};
    for (const char* key :
         {"TG_BOT_TOKEN", "PUSH_PLUS_TOKEN", "BARK", "PUSH_KEY", "QYWX_KEY", "DD_BOT_TOKEN", "DD_BOT_SECRET", "FSKEY",
          "FSSECRET", "NTFY_TOPIC", "GOTIFY_TOKEN", "DEER_KEY", "WXPUSHER_APP_TOKEN"}) {
      secrets.push_back(madeUp(key));
    }
    // The application's secret, the second of QYWX_AM's parts.
    const std::string application = madeUp("QYWX_AM");
    const std::size_t first = application.find(',');
    secrets.push_back(application.substr(first + 1, application.find(',', first + 1) - first - 1));
    for (const std::string& secret : secrets) EXPECT_EQ(printed().find(secret), std::string::npos) << secret;
  }

  TestPushServices pushes_;
  // These references are bound in declaration order, so they must stay below pushes_. Assigning to
  // one of the answer strings changes the field inside pushes_ itself.
  sandbox::HttpsServer& services_ = pushes_.server();
  std::string& telegramAnswer_ = pushes_.telegramAnswer;
  std::string& pushplusAnswer_ = pushes_.pushplusAnswer;
  std::string& tokenAnswer_ = pushes_.tokenAnswer;
  std::string& wecomAnswer_ = pushes_.wecomAnswer;
};

}  // namespace morvane::testkit
