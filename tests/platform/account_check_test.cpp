/*
 * Checks how login cookies are cut out of free text, how the pin is read from one, and how the
 * user-info answer turns into a nickname. The cookie cases are plain string tables. The user-info
 * cases call getUserInfo in two ways: with canned answers from an in-process transport, where the
 * reading of the body is at stake, and against the fixture's server, whose recorded request shows
 * the query and headers sent.
 */
#include "platform/account_check.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

// The loopback world is served from Linux only: the Windows build runs the
// cookie cases.
#ifndef _WIN32
#include "testkit/run_fixture.h"
#endif

namespace morvane::platform {
namespace {

// A segment opens at pt_key= and takes in whatever follows, spaces and line breaks included, up to
// the first semicolon after pt_pin=. Text between segments falls away, such as "junk", "tail&&"
// and the last x in the second row.
TEST(CookieTest, SegmentsRunFromKeyToTheSemicolonAfterThePin) {
  struct Case {
    std::string text;
    std::vector<std::string> segments;
  };
  const Case cases[] = {
      {"pt_key=a;pt_pin=b;&pt_key=c;pt_pin=d;", {"pt_key=a;pt_pin=b;", "pt_key=c;pt_pin=d;"}},
      {"junk pt_key=a; other=1; pt_pin=b; tail&&PT_KEY=c;PT_PIN=d;x",
       {"pt_key=a; other=1; pt_pin=b;", "PT_KEY=c;PT_PIN=d;"}},
      {"pt_key=a;pt_pin=b", {}},  // the pin is never closed
      {"pt_key=a;\npt_pin=b;", {"pt_key=a;\npt_pin=b;"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(cutCookieSegments(c.text), c.segments) << c.text;
}

// A plus sign stays a plus, and an escape that is not two hex digits is kept as written. %E6%B5 is
// two bytes of a three-byte character, so the pair becomes one U+FFFD. A segment cut from PT_KEY
// and PT_PIN text is valid for the cutter but has no pin here.
TEST(CookieTest, PinsArePercentDecodedAsUtf8) {
  struct Case {
    std::string segment;
    std::optional<std::string> pin;
  };
  const Case cases[] = {
      {"pt_key=a;pt_pin=jd_123;", "jd_123"}, {"pt_key=a;pt_pin=%E6%B5%8B%E8%AF%95;", "测试"},
      {"pt_key=a;pt_pin=a+b%20c;", "a+b c"}, {"pt_key=a;pt_pin=%E6%B5x;", "\xEF\xBF\xBDx"},  // a cut-short sequence
      {"pt_key=a;pt_pin=%zz%;", "%zz%"},     {"PT_KEY=a;PT_PIN=b;", std::nullopt},  // the pin rule keeps letter case
  };
  for (const Case& c : cases) EXPECT_EQ(pinOf(c.segment), c.pin) << c.segment;
}

#ifndef _WIN32
using testkit::FakeTransport;

// The user-info answer, read over the in-process transport.
class UserInfoTest : public testkit::OfflineRunFixture {};

TEST_F(UserInfoTest, TheAnswerGivesTheNicknameOrNone) {
  struct Case {
    const char* what;
    net::HttpResult answer;
    std::optional<std::string> nickname;
    // Filled for the failed request alone. An answer that came but cannot be read, such as broken
    // JSON, leaves both nickname and failure empty.
    std::string failure;
  };
  // U+FFFD in UTF-8, expected in place of a control character. The row "controls" has two of them,
  // ESC and BEL; the "]0;x" between is ordinary text and stays.
  const std::string r = "\xEF\xBF\xBD";
  // The status is not consulted: a 503 with a readable body still gives its nickname. "Jack(JD))"
  // makes sure the JSONP cut does not stop at a parenthesis inside the name.
  const Case cases[] = {
      {"a valid login", FakeTransport::answered(sandbox::userInfoAnswer("一号")), "一号", ""},
      {"brackets", FakeTransport::answered(sandbox::userInfoAnswer("Jack(JD))")), "Jack(JD))", ""},
      {"controls", FakeTransport::answered(sandbox::userInfoAnswer("\x1B]0;x\x07甲")), r + "]0;x" + r + "甲", ""},
      {"any status", FakeTransport::answered(sandbox::userInfoAnswer("一号"), 503), "一号", ""},
      {"an expired login", FakeTransport::answered(sandbox::userInfoAnswer(std::nullopt)), std::nullopt, ""},
      {"a nickname that is no text",
       FakeTransport::answered(R"(GetJDUserInfoUnion({"data":{"userInfo":{"baseInfo":{"nickname":5}}}}))"),
       std::nullopt, ""},
      {"no JSONP", FakeTransport::answered("<html>busy</html>"), std::nullopt, ""},
      {"broken JSON", FakeTransport::answered(R"(GetJDUserInfoUnion({"data":}))"), std::nullopt, ""},
      {"a failed request", FakeTransport::failed("请求失败：连接被重置"), std::nullopt, "请求失败：连接被重置"},
  };
  for (const Case& c : cases) {
    // The handler is replaced on each pass and refers to the current row, so it must not be used
    // after the loop.
    http_.answerWith([&](const net::HttpRequest&) { return c.answer; });
    const UserInfo info = getUserInfo(client_, "pt_key=AAJk;pt_pin=jd_a;");
    EXPECT_EQ(info.nickname, c.nickname) << c.what;
    EXPECT_EQ(info.failure, c.failure) << c.what;
  }
}

// The call as the server receives it.
class UserInfoCallTest : public testkit::RunFixture {};

TEST_F(UserInfoCallTest, TheUserInfoCallGoesOutInItsExactForm) {
  const sandbox::PlatformAccount first{"jd_first", "一号"};
  platform_.addAccount(first);
  EXPECT_EQ(getUserInfo(client_, first.cookie()).nickname, "一号");
  const auto calls = platform_.requestsTo("/user_new/info/GetJDUserInfoUnion");
  ASSERT_EQ(calls.size(), 1u);
  // sceneval appears twice and both must go out, so the query cannot be built from a container
  // with unique keys.
  EXPECT_EQ(calls[0].rawQuery,
            "orgFlag=JD_PinGou_New&callSource=mainorder&channel=4&isHomewhite=0&sceneval=2&sceneval=2"
            "&callback=GetJDUserInfoUnion");
  // The loopback server's host and port are known only at run time, so the Referer and Host
  // expectations are built from them.
  const std::string host = platform_.server().hostPort();
  // Headers compare as a sequence: a changed order fails just as a changed value does.
  EXPECT_EQ(calls[0].headers,
            (net::Headers{{"Cookie", first.cookie()},
                          {"Accept", "*/*"},
                          {"Connection", "close"},
                          {"Referer", "https://" + host + "/myJd/home.action"},
                          {"Accept-Encoding", "gzip, deflate, br"},
                          {"Host", host},
                          {"User-Agent",
                           "Mozilla/5.0 (iPhone; CPU iPhone OS 14_3 like Mac OS X) AppleWebKit/605.1.15 (KHTML, like "
                           "Gecko) Version/14.0.2 Mobile/15E148 Safari/604.1"},
                          {"Accept-Language", "zh-cn"}}));
}
#endif

}  // namespace
}  // namespace morvane::platform
