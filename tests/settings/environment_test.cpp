#include "settings/environment.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "testkit/environment_map.h"

namespace morvane::settings {
namespace {

class EnvironmentTest : public ::testing::Test {
 protected:
  // Changes settings_ in place, so the effect is read from the fixture and the return value
  // carries only the problem text.
  std::optional<std::string> apply(const std::map<std::string, std::string>& variables) {
    return applyEnvironment(settings_, testkit::environmentOf(variables), console_);
  }

  Settings settings_;
  std::ostringstream out_;
  std::istringstream in_;
  // Declared after both streams because members are constructed in declaration order and the
  // console is built from them.
  console::Console console_{out_, in_};
};

TEST_F(EnvironmentTest, LongEnoughValuesReplaceSettingsAndAnnounceThemselves) {
  settings_.openCardBean = 30;
  EXPECT_EQ(apply({{"JD_COOKIE", "pt_key=secret;pt_pin=me;"},
                   {"openCardBean", "5"},
                   {"Concurrent", "no"},
                   {"sleepNum", "2"},
                   {"record", "NO"},
                   {"TG_BOT_TOKEN", "123:token"},
                   {"PUSH_PLUS_TOKEN", "pptoken"},
                   {"QYWX_AM", "corp,secretvalue,@all,1"},
                   {"BARK", "barkkey"}}),
            std::nullopt);
  EXPECT_EQ(out_.str(),
            "已获取并使用Env环境 Cookie\n"
            "已获取并使用Env环境 openCardBean: 5\n"
            "已获取并使用Env环境 Concurrent False\n"
            "已获取并使用Env环境 sleepNum: 2.0\n"
            "已获取并使用Env环境 record: True\n"
            "已获取并使用Env环境 TG_BOT_TOKEN\n"
            "已获取并使用Env环境 PUSH_PLUS_TOKEN\n"
            "已获取并使用Env环境 QYWX_AM\n"
            "已获取并使用Env环境 BARK\n");
  EXPECT_EQ(settings_.JD_COOKIE, "pt_key=secret;pt_pin=me;");
  EXPECT_EQ(settings_.openCardBean, 5);
  EXPECT_EQ(settings_.Concurrent, Flag::False);
  EXPECT_EQ(settings_.record, Flag::True);  // NO is not one of the false words
  EXPECT_EQ(settings_.channels["QYWX_AM"], "corp,secretvalue,@all,1");
  for (const char* secret : {"secret", "token", "pptoken", "barkkey"}) {
    EXPECT_EQ(out_.str().find(secret), std::string::npos) << secret;
  }
}

TEST_F(EnvironmentTest, ThePanelsNamesStandInForTheProgramsOwn) {
  struct Case {
    std::map<std::string, std::string> variables;
    std::string proxyHost, proxyAuth, wecomOrigin, bark;
    std::string printed;
  };
  // (A whole Bark address is the channel's to read: BarkTest.)
  const Case cases[] = {
      {{{"TG_PROXY_HOST", "10.0.0.2"}}, "10.0.0.2", "", "", "", "已获取并使用Env环境 TG_PROXY_HOST\n"},
      {{{"TG_PROXY_IP", "10.0.0.1"}, {"TG_PROXY_HOST", "10.0.0.2"}},
       "10.0.0.1",
       "",
       "",
       "",
       "已获取并使用Env环境 TG_PROXY_IP\n"},
      {{{"TG_PROXY_AUTH", "user:s3cret"}}, "", "user:s3cret", "", "", "已获取并使用Env环境 TG_PROXY_AUTH\n"},
      {{{"QYWX_ORIGIN", "https://wecom.example"}},
       "",
       "",
       "https://wecom.example",
       "",
       "已获取并使用Env环境 QYWX_ORIGIN\n"},
      {{{"BARK_PUSH", "k3y"}}, "", "", "", "k3y", "已获取并使用Env环境 BARK_PUSH\n"},
      {{{"BARK_PUSH", "https://bark.example:8443/k3y/"}},
       "",
       "",
       "",
       "https://bark.example:8443/k3y/",
       "已获取并使用Env环境 BARK_PUSH\n"},
      {{{"BARK", "k1"}, {"BARK_PUSH", "https://bark.example/k2"}}, "", "", "", "k1", "已获取并使用Env环境 BARK\n"},
  };
  for (const Case& c : cases) {
    settings_ = Settings{};
    out_.str("");
    EXPECT_EQ(apply(c.variables), std::nullopt);
    const std::string name = c.variables.begin()->first;
    EXPECT_EQ(settings_.channels["TG_PROXY_IP"], c.proxyHost) << name;
    EXPECT_EQ(settings_.channels["TG_PROXY_AUTH"], c.proxyAuth) << name;
    EXPECT_EQ(settings_.channels["QYWX_ORIGIN"], c.wecomOrigin) << name;
    EXPECT_EQ(settings_.channels["BARK"], c.bark) << name;
    EXPECT_EQ(out_.str(), c.printed) << name;
    for (const char* secret : {"s3cret", "k3y", "k1", "k2"}) EXPECT_EQ(out_.str().find(secret), std::string::npos);
  }
}

TEST_F(EnvironmentTest, ShortValuesOnlyBringDefaultsToUnsetFalseOrZeroSettings) {
  struct Case {
    const char* name;
    std::string value;
    Settings before;
    Settings after;
  };
  Settings recordFalse;
  recordFalse.record = Flag::False;
  Settings recordTrue;
  recordTrue.record = Flag::True;
  Settings bean30;
  bean30.openCardBean = 30;
  Settings bean0;
  bean0.openCardBean = 0;
  Settings onlyRecordTrue;
  onlyRecordTrue.onlyRecord = Flag::True;
  Settings onlyRecordFalse;
  onlyRecordFalse.onlyRecord = Flag::False;
  Settings concurrentTrue;
  concurrentTrue.Concurrent = Flag::True;
  Settings sleepZero;
  sleepZero.sleepNum = 0.0;
  Settings printlogTrue;
  printlogTrue.printlog = Flag::True;
  Settings memoryTrue;
  memoryTrue.memory = Flag::True;
  Settings remoteTrue;
  remoteTrue.isRemoteSid = Flag::True;

  const Case cases[] = {
      {"record", "0", recordFalse, recordTrue},             // false takes the default true
      {"record", "", Settings{}, recordTrue},               // unset too
      {"openCardBean", "", bean30, bean30},                 // 30 stays
      {"openCardBean", "", bean0, bean0},                   // zero takes the default 0
      {"openCardBean", "", Settings{}, bean0},              // unset becomes 0
      {"onlyRecord", "x", onlyRecordTrue, onlyRecordTrue},  // true is neither unset, false nor zero
      {"onlyRecord", "x", Settings{}, onlyRecordFalse},
      {"Concurrent", "京", Settings{}, concurrentTrue},  // one character, three bytes: too short
      {"sleepNum", "", Settings{}, sleepZero},
      {"printlog", "0", Settings{}, printlogTrue},
      {"memory", "0", Settings{}, memoryTrue},
      {"isRemoteSid", "1", Settings{}, remoteTrue},
      {"TG_BOT_TOKEN", "x", Settings{}, Settings{}},  // no default
  };
  for (const Case& c : cases) {
    settings_ = c.before;
    out_.str("");
    EXPECT_EQ(apply({{c.name, c.value}}), std::nullopt);
    EXPECT_EQ(settings_.record, c.after.record) << c.name << "=" << c.value;
    EXPECT_EQ(settings_.openCardBean, c.after.openCardBean) << c.name << "=" << c.value;
    EXPECT_EQ(settings_.onlyRecord, c.after.onlyRecord) << c.name << "=" << c.value;
    EXPECT_EQ(settings_.Concurrent, c.after.Concurrent) << c.name << "=" << c.value;
    EXPECT_EQ(settings_.sleepNum, c.after.sleepNum) << c.name << "=" << c.value;
    EXPECT_EQ(settings_.printlog, c.after.printlog) << c.name << "=" << c.value;
    EXPECT_EQ(settings_.memory, c.after.memory) << c.name << "=" << c.value;
    EXPECT_EQ(settings_.isRemoteSid, c.after.isRemoteSid) << c.name << "=" << c.value;
    EXPECT_EQ(settings_.channels["TG_BOT_TOKEN"], "") << c.name << "=" << c.value;  // no case brings one
    EXPECT_EQ(out_.str(), "") << c.name << "=" << c.value;
  }
}

TEST_F(EnvironmentTest, LengthCountsCharactersNotBytes) {
  apply({{"JD_COOKIE", "京东京东京东京东京东"}});  // ten characters, thirty bytes
  EXPECT_FALSE(settings_.JD_COOKIE);
  apply({{"JD_COOKIE", "京东京东京东京东京东京"}});  // eleven characters
  EXPECT_EQ(settings_.JD_COOKIE, "京东京东京东京东京东京");
  apply({{"TG_USER_ID", "京东"}});
  EXPECT_EQ(settings_.channels["TG_USER_ID"], "京东");
}

TEST_F(EnvironmentTest, ANumberVariableThatIsNoNumberIsReportedByName) {
  // Checks for the variable's name alone, which leaves the wording of the message free to change.
  const auto bean = apply({{"openCardBean", "ten"}});
  ASSERT_TRUE(bean);
  EXPECT_NE(bean->find("openCardBean"), std::string::npos);
  settings_ = Settings{};
  const auto sleep = apply({{"sleepNum", "fast"}});
  ASSERT_TRUE(sleep);
  EXPECT_NE(sleep->find("sleepNum"), std::string::npos);
  // A value that fails to parse leaves the setting unset instead of bringing in the default 0.0
  // that a too-short value would.
  EXPECT_FALSE(settings_.sleepNum);
}

TEST_F(EnvironmentTest, DecimalsPrintInShortestForm) {
  // The number is printed, not the text that was given, so the trailing zero of 0.50 disappears.
  apply({{"sleepNum", "0.50"}});
  EXPECT_EQ(out_.str(), "已获取并使用Env环境 sleepNum: 0.5\n");
}

}  // namespace
}  // namespace morvane::settings
