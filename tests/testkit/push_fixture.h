// A run's context with the push services on one loopback server, each
// channel pointed at it, and the answers each service gives to choose.
#pragma once

#include <gtest/gtest.h>

#include <string>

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
    pushes_.setClock([this] { return clock_.monotonicNow(); });
  }

  // Every channel's settings, as the services here accept them.
  void configureEveryChannel() {
    settings_.channels["PUSH_PLUS_TOKEN"] = "pptoken";
    settings_.channels["TG_BOT_TOKEN"] = "123:tgtoken";
    settings_.channels["TG_USER_ID"] = "42";
    settings_.channels["QYWX_AM"] = "corp,corpsecret,@all,1000002";
    settings_.channels["BARK"] = "barkkey";
    settings_.channels["PUSH_KEY"] = "sctkey";
    settings_.channels["QYWX_KEY"] = "botkey";
    settings_.channels["DD_BOT_TOKEN"] = "ddtoken";
    settings_.channels["DD_BOT_SECRET"] = "SECddsecret";
    settings_.channels["FSKEY"] = "fskey";
    settings_.channels["FSSECRET"] = "fssecret";
    settings_.channels["NTFY_TOPIC"] = "ntfytopic";
    settings_.channels["NTFY_TOKEN"] = "tk_ntfytoken";
    settings_.channels["GOTIFY_URL"] = pushes_.gotifyUrl();
    settings_.channels["GOTIFY_TOKEN"] = "gotifytoken";
    settings_.channels["DEER_KEY"] = "PDUdeerkey";
    settings_.channels["WXPUSHER_APP_TOKEN"] = "AT_wxtoken";
    settings_.channels["WXPUSHER_UIDS"] = "UID_wxuser";
    settings_.channels["WEBHOOK_URL"] = pushes_.webhookUrl() + "?token=hooktoken";
    settings_.channels["SMTP_SERVER"] = pushes_.smtpServer();
    settings_.channels["SMTP_SSL"] = "true";
    settings_.channels["SMTP_EMAIL"] = "sender@example.com";
    settings_.channels["SMTP_PASSWORD"] = sandbox::SmtpServer::kPassword;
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
  void expectNoSecretPrinted() {
    for (const char* secret :
         {"123:tgtoken", "pptoken", "barkkey", "corpsecret", "tok123", "sctkey", "botkey", "ddtoken", "SECddsecret",
          "fskey", "fssecret", "ntfytopic", "tk_ntfytoken", "gotifytoken", "PDUdeerkey", "AT_wxtoken", "hooktoken",
          sandbox::SmtpServer::kPassword}) {
      EXPECT_EQ(printed().find(secret), std::string::npos) << secret;
    }
  }

  TestPushServices pushes_;
  sandbox::HttpsServer& services_ = pushes_.server();
  std::string& telegramAnswer_ = pushes_.telegramAnswer;
  std::string& pushplusAnswer_ = pushes_.pushplusAnswer;
  std::string& tokenAnswer_ = pushes_.tokenAnswer;
  std::string& wecomAnswer_ = pushes_.wecomAnswer;
};

}  // namespace morvane::testkit
