/*
 * Checks iscookie, which splits the cookie text into accounts, asks the platform about them and
 * returns those that can be used. The tests register accounts with the fixture's platform, pass
 * the text through check(), and compare the returned list, the printed lines and, where the run
 * ends, the exit code. An account is numbered by its place in the text, so the numbers in the
 * messages do not shift when others are left out.
 */
#include "run/accounts.h"

#include <gtest/gtest.h>

#include "settings/config_file.h"
#include "testkit/run_fixture.h"

namespace morvane::run {
namespace {

class AccountCheckTest : public testkit::RunFixture {
 protected:
  std::vector<platform::Account> check(const std::string& cookieText) {
    settings_.JD_COOKIE = cookieText;
    return iscookie(context_);
  }
  const sandbox::PlatformAccount first_{"jd_first", "一号"};
  // An account without a nickname stands for one whose cookie has expired.
  const sandbox::PlatformAccount expired_{"jd_second", std::nullopt};
  const sandbox::PlatformAccount third_{"%E4%B8%89%E5%8F%B7", "三号"};  // a percent-encoded pin
};

TEST_F(AccountCheckTest, AnExpiredAccountIsReportedByItsNumberAndLeftOut) {
  for (const auto& account : {first_, expired_, third_}) platform_.addAccount(account);
  const auto accounts = check(first_.cookie() + "&" + expired_.cookie() + "&" + third_.cookie());
  ASSERT_EQ(accounts.size(), 2u);
  EXPECT_EQ(accounts[0].cookie, first_.cookie());
  EXPECT_EQ(accounts[0].userName, "一号");
  EXPECT_EQ(accounts[0].pinName, "jd_first");
  EXPECT_EQ(accounts[1].userName, "三号");
  // The pin is returned decoded, while the cookie keeps its percent-encoded form.
  EXPECT_EQ(accounts[1].pinName, "三号");
  EXPECT_EQ(printed(), "您已配置3个账号\n账号2【jd_second】Cookie 已失效！请重新获取。\n");
  EXPECT_EQ(console_.report(), "\n您已配置3个账号\n账号2【jd_second】Cookie 已失效！请重新获取。");
}

TEST_F(AccountCheckTest, AMegabyteCookieTextFailsItsOwnCheckClearlyAndTheOthersGoOn) {
  platform_.addAccount(first_);
  // 1048576 characters in the key alone are twice the 512 KiB allowed for the headers of a
  // request.
  const std::string huge = "pt_key=" + std::string(std::size_t{1} << 20, 'k') + ";pt_pin=jd_huge;";
  // Read from the configuration file like any other text.
  dir_.write("MorvaneConfig.ini", "[main]\nJD_COOKIE = " + huge + "&" + first_.cookie() + "\n");
  settings::Settings fromFile;
  settings::readConfigFile(dir_.pwd() + "MorvaneConfig.ini", fromFile);
  // The 1 is for the "&" between the two; the sum shows that reading the file cut nothing off.
  ASSERT_EQ(fromFile.JD_COOKIE->size(), huge.size() + 1 + first_.cookie().size());

  const auto accounts = check(*fromFile.JD_COOKIE);
  ASSERT_EQ(accounts.size(), 1u) << printed();
  EXPECT_EQ(accounts[0].pinName, "jd_first");
  EXPECT_NE(printed().find("账号1 检查失败：请求失败：请求头超过 512 KiB，已放弃"), std::string::npos)
      << printed().substr(0, 2000);
  EXPECT_EQ(printed().find("kkkk"), std::string::npos);  // the cookie is never printed
  // Bounds the whole output, so that no other long piece of the text can slip through either.
  EXPECT_LT(printed().size(), 1000u);
}

TEST_F(AccountCheckTest, ANicknameHoldingBracketsOrControlsIsValidAndShownSafely) {
  struct Case {
    std::string nickname, shown;
  };
  // Brackets belong to the nickname and must not end it early. The escape and bell characters each
  // become U+FFFD, and the printable rest of the sequence stays.
  const Case cases[] = {
      {"Jack(JD))", "Jack(JD))"},
      {"\x1B]0;pwned\x07甲\x1B[2J", "\xEF\xBF\xBD]0;pwned\xEF\xBF\xBD甲\xEF\xBF\xBD[2J"},
  };
  for (const Case& c : cases) {
    // The nickname's length in bytes gives each round a pin of its own: 9 for the first makes
    // jd_9, 17 for the second jd_17.
    const sandbox::PlatformAccount account{"jd_" + std::to_string(c.nickname.size()), c.nickname};
    platform_.addAccount(account);
    const auto accounts = check(account.cookie());
    ASSERT_EQ(accounts.size(), 1u) << printed();
    EXPECT_EQ(accounts[0].userName, c.shown);
  }
}

TEST_F(AccountCheckTest, AnAccountGivenTwiceOrNamedLikeARecordEntryIsLeftOutWithALine) {
  const sandbox::PlatformAccount bob{"bob", "鲍勃"};
  // The record keeps the joins of "bob" under "bob_ok" and a worker's position under
  // "t1_startNum", so accounts with these pins would share an entry with other data.
  const sandbox::PlatformAccount bobOk{"bob_ok", "鲍勃二号"};
  const sandbox::PlatformAccount position{"t1_startNum", "位置"};
  const sandbox::PlatformAccount loneOk{"amy_ok", "艾米"};  // no account "amy": nothing to collide with
  for (const auto& account : {first_, bob, bobOk, position, loneOk}) platform_.addAccount(account);
  // "bob_ok" stands before "bob", so the clash can be found only by looking at the whole list and
  // not just at the accounts already passed.
  const auto accounts = check(bobOk.cookie() + "&" + first_.cookie() + "&" + bob.cookie() + "&" + first_.cookie() +
                              "&" + position.cookie() + "&" + loneOk.cookie());
  std::vector<std::string> pins;
  for (const platform::Account& account : accounts) pins.push_back(account.pinName);
  EXPECT_EQ(pins, (std::vector<std::string>{"jd_first", "bob", "amy_ok"}));
  EXPECT_EQ(printed(),
            "您已配置6个账号\n"
            "账号1【bob_ok】的 pt_pin 与进度记录中的其他条目同名，无法记录，已跳过\n"
            "账号4【jd_first】与账号2是同一账号，已跳过\n"
            "账号5【t1_startNum】的 pt_pin 与进度记录中的其他条目同名，无法记录，已跳过\n");
  // Three requests for six segments: the accounts left out are dropped before the platform is
  // asked about them.
  EXPECT_EQ(platform_.requestsTo("/user_new/info/GetJDUserInfoUnion").size(), 3u);
}

TEST_F(AccountCheckTest, JunkAroundSegmentsIsDropped) {
  platform_.addAccount(first_);
  platform_.addAccount(third_);
  // Blanks at the ends, an empty segment and a foreign entry before the key all have to go.
  const auto accounts = check("  " + first_.cookie() + " && junk=1; " + third_.cookie() + "\n");
  ASSERT_EQ(accounts.size(), 2u) << printed();
  // The cookie that is returned is the bare one, without the junk that stood before it.
  EXPECT_EQ(accounts[1].cookie, third_.cookie());
}

TEST_F(AccountCheckTest, CookieTextWithoutAUsableSegmentEndsWithCodeFour) {
  // The last three have no closing semicolon, the key and pin in the wrong order, and names in
  // capitals; none of them counts as a cookie.
  for (const std::string text : {"", "pt_key=a;pt_pin=never-closed", "pt_pin=a;pt_key=b", "PT_KEY=a;PT_PIN=b;"}) {
    out_.str("");
    const auto exit = expectExit([&] { check(text); });
    EXPECT_EQ(exit.code, 4) << text;
    EXPECT_EQ(exit.kind, console::ExitKind::Delayed);
    EXPECT_EQ(printed(), "cookie 格式错误！...本次操作已退出\n") << text;
  }
  // The text is judged by its form alone, before any request.
  EXPECT_TRUE(platform_.tap().requests().empty());
}

TEST_F(AccountCheckTest, NoValidAccountEndsWithCodeThree) {
  platform_.addAccount(expired_);
  const auto exit = expectExit([&] { check(expired_.cookie()); });
  // Code 3 is for well-formed cookies of which none is valid, apart from the 4 for text without a
  // usable segment.
  EXPECT_EQ(exit.code, 3);
  EXPECT_NE(printed().find("没有可用Cookie，已退出\n"), std::string::npos);
}

TEST_F(AccountCheckTest, ANetworkFaultIsSaidApartFromTheExpiryLine) {
  platform_.addAccount(first_);
  platform_.tap().setResetConnections(true);
  // The only account fails its check, so the run ends here too; the test is about the lines
  // printed before that.
  expectExit([&] { check(first_.cookie()); });
  EXPECT_NE(printed().find("账号1 检查失败：请求失败"), std::string::npos) << printed();
  // The account gets both lines: the first tells the cause, the second that it is not used.
  EXPECT_NE(printed().find("账号1【jd_first】Cookie 已失效！请重新获取。"), std::string::npos);
  EXPECT_EQ(printed().find("AAJ"), std::string::npos);  // the cookie's key never shows
}

}  // namespace
}  // namespace morvane::run
