#include "run/makers_notice.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <thread>

#include "sys/signals.h"
#include "testkit/run_fixture.h"
#include "text/utf8.h"

namespace morvane::run {
namespace {

using sandbox::Json;
using sandbox::noticeWith;

// The notice and the list, read over the in-process transport.
class MakersNoticeTest : public testkit::OfflineRunFixture {
 protected:
  MakersNoticeTest() {
    http_.answerWith([this](const net::HttpRequest& request) {
      return testkit::FakeTransport::answered(request.url == kNoticeUrl ? notice_ : shopList_);
    });
  }
  void setNotice(const std::string& text) { notice_ = text; }
  void setShopList(const std::string& text) { shopList_ = text; }
  std::size_t noticeFetches() const {
    std::size_t fetches = 0;
    for (const net::HttpRequest& request : http_.requests()) fetches += request.url == kNoticeUrl ? 1 : 0;
    return fetches;
  }
  static std::vector<std::string> entries(const ShopList& list) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < list.size(); ++i) out.emplace_back(list[i]);
    return out;
  }

  // The footer as a push carries it: Gotify's message after the report and
  // a blank line (Gotify has no pace to wait for).
  std::string footerSent() {
    settings_.channels["GOTIFY_URL"] = "https://gotify.example";
    settings_.channels["GOTIFY_TOKEN"] = "token";
    notifyMode_ = {"gotify"};
    dispatch_.send("T", "R");
    const std::vector<net::HttpRequest> requests = http_.requests();
    const std::string message = Json::parse(requests.back().body).at("message").get<std::string>();
    EXPECT_TRUE(message.starts_with("R\n\n")) << message;
    return message.substr(3);
  }

  // The line that names the address the notice came from.
  const std::string from_ = std::string("公告来自 ") + kNoticeUrl + "\n";
  std::string notice_ = noticeWith();
  std::string shopList_;
};

// What the real transport's failures do to the notice and the list.
class MakersNoticeOverTheWireTest : public testkit::RunFixture {};

TEST_F(MakersNoticeTest, ANoticeBetweenTheBoundsLetsTheRunGoOn) {
  for (const int isEnable : {51, 149}) {
    out_.str("");
    setNotice(noticeWith({{"isEnable", isEnable}, {"s", 2.5}}));
    isUpdate(context_);
    EXPECT_EQ(printed(), from_ + "欢迎使用 Morvane！\n") << isEnable;  // same version: no version lines
    EXPECT_EQ(footerSent(), "—— Morvane");
  }
  EXPECT_EQ(console_.report(), "\n欢迎使用 Morvane！\n欢迎使用 Morvane！");
  EXPECT_EQ(clock_.sleeps(), (std::vector<testkit::Sleep>{{2.5, true}, {2.5, true}}));
}

TEST_F(MakersNoticeTest, TheNoticesTextsKeepTheirLayoutButNoOtherControls) {
  setNotice(noticeWith({{"version", "v1.3.0"},
                        {"info", "第一行\n\t第二行\x1B[2J"},
                        {"readme1", "\x1B]0;title\x07欢迎"},
                        {"footer", "尾\x1B[5m注"}}));
  isUpdate(context_);
  const std::string r = "\xEF\xBF\xBD";
  EXPECT_EQ(printed(), from_ + "\n当前最新版本：【v1.3.0】\n\n第一行\n\t第二行" + r + "[2J\n\n" + r + "]0;title" + r +
                           "欢迎 Morvane！\n");
  EXPECT_EQ(footerSent(), "尾" + r + "[5m注");
}

// A footer far longer than any real one would go into every push and split
// each into hundreds of parts: it is cut, and a line says so.
TEST_F(MakersNoticeTest, AFooterWithoutABoundIsCut) {
  std::string huge;
  for (int i = 0; i < 100000; ++i) huge += "尾注\n";
  setNotice(noticeWith({{"footer", huge}}));
  isUpdate(context_);
  EXPECT_EQ(printed(), from_ + "公告的 footer 超过 4096 个字符，只取前 4096 个\n欢迎使用 Morvane！\n");
  const std::string footer = footerSent();
  EXPECT_EQ(footer, huge.substr(0, 4096 / 3 * 7 + 3));  // 1365 "尾注\n" and one more "尾"
  EXPECT_EQ(text::countCodePoints(footer), 4096u);
}

TEST_F(MakersNoticeOverTheWireTest, AnInterruptEndsASlowNoticeFetchAtOnce) {
  sys::installInterruptHandler(console::codeOf(console::ExitCause::Interrupted));
  platform_.tap().setFault(testkit::Fault::Stall,
                           [](const httplib::Request& request) { return request.path == "/publish/notice.json"; });
  const sys::WaitingPoint outer;  // the interrupt below only raises the flag, whenever it comes
  const auto started = std::chrono::steady_clock::now();
  std::thread interrupter([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::raise(SIGINT);
  });
  const console::ExitRequest exit = expectExit([&] { isUpdate(context_); });
  const auto took = std::chrono::steady_clock::now() - started;
  interrupter.join();
  EXPECT_EQ(exit.code, console::codeOf(console::ExitCause::NoticeUnreadable));
  EXPECT_EQ(exit.waitSeconds, 10);
  EXPECT_EQ(printed(), "请求已中断\n请检查您的环境/版本是否正常！\n");
  // The stalled answer would have taken 2.5 s.
  EXPECT_LT(took, std::chrono::milliseconds(2000));
}

TEST_F(MakersNoticeTest, ANewerVersionIsShownWithItsInfo) {
  setNotice(noticeWith({{"version", "v1.3.0"}}));
  isUpdate(context_);
  EXPECT_EQ(printed(), from_ + "\n当前最新版本：【v1.3.0】\n\n新版本说明\n\n欢迎使用 Morvane！\n");
}

TEST_F(MakersNoticeTest, ANoticeAtOrOutsideTheBoundsStopsTheRun) {
  for (const int isEnable : {50, 150, 0}) {
    out_.str("");
    setNotice(noticeWith({{"isEnable", isEnable}}));
    const auto exit = expectExit([&] { isUpdate(context_); });
    EXPECT_EQ(exit.code, 666);
    EXPECT_EQ(exit.kind, console::ExitKind::AfterOwnWait);  // the 300 s below, then at once
    EXPECT_EQ(printed(), from_ + "本程序已停用\n") << isEnable;
  }
  EXPECT_EQ(clock_.sleeps().back(), (testkit::Sleep{300, true}));
}

TEST_F(MakersNoticeTest, AnUnreadableNoticeEndsWithCode666AfterTenSeconds) {
  // `printedBefore` starts with the line that names the address the notice
  // came from where the answer reads as a notice at all (a JSON object with
  // isEnable), and else with the line that says why it is not one.
  struct Case {
    std::string notice;
    std::string printedBefore;
  };
  const std::string notANotice = std::string("公告地址 ") + kNoticeUrl + " 不可用：HTTP 200，应答不是公告\n";
  const Case cases[] = {
      {noticeWith({{"footer", nullptr}}), from_},
      {noticeWith({{"footer", 5}}), from_},
      {noticeWith({{"isEnable", "100"}}), notANotice},
      {noticeWith({{"s", "3"}}), from_},
      {"[1, 2]", notANotice},
      {"not json", notANotice},
      {noticeWith({{"s", -1}}), from_ + "欢迎使用 Morvane！\n"},  // the texts come first
  };
  for (const Case& c : cases) {
    out_.str("");
    setNotice(c.notice);
    const auto exit = expectExit([&] { isUpdate(context_); });
    EXPECT_EQ(exit.code, 666) << c.notice;
    EXPECT_EQ(exit.kind, console::ExitKind::Direct);
    EXPECT_EQ(exit.waitSeconds, 10);
    EXPECT_EQ(printed(), c.printedBefore + "请检查您的环境/版本是否正常！\n") << c.notice;
  }
}

TEST_F(MakersNoticeTest, AnInterruptDuringTheWaitIsAFailure) {
  setNotice(noticeWith({{"s", 30}}));
  clock_.interruptAtWait(0);
  const auto exit = expectExit([&] { isUpdate(context_); });
  EXPECT_EQ(exit.code, 666);
  EXPECT_EQ(printed(), from_ + "欢迎使用 Morvane！\n请检查您的环境/版本是否正常！\n");
}

TEST_F(MakersNoticeOverTheWireTest, AnUnreachableNoticeEndsTheRun) {
  maker_.noticeOverride = {"https://127.0.0.1:1/notice.json"};
  const auto exit = expectExit([&] { isUpdate(context_); });
  EXPECT_EQ(exit.code, 666);
  EXPECT_NE(printed().find("请求失败"), std::string::npos);
}

TEST_F(MakersNoticeTest, AnUnavailableAnswerIsFetchedAgainTenTimesAtMost) {
  setNotice("该内容无法显示");
  expectExit([&] { isUpdate(context_); });
  EXPECT_EQ(noticeFetches(), 10u);
}

TEST_F(MakersNoticeTest, EachBuiltInAddressIsTriedInTurnUntilOneAnswers) {
  maker_.noticeOverride.clear();
  maker_.shopListOverride.clear();
  const std::vector<std::string> notices = maker_.notice();
  const std::vector<std::string> lists = maker_.shopList();
  ASSERT_EQ(notices.size(), 2u);
  EXPECT_TRUE(notices[0].starts_with("https://raw.githubusercontent.com/") && notices[0].ends_with("/notice.json"));
  EXPECT_TRUE(notices[1].starts_with("https://cdn.jsdelivr.net/gh/") && notices[1].ends_with("/notice.json"));
  EXPECT_TRUE(lists[0].ends_with("/shopid.txt") && lists[1].ends_with("/shopid.txt"));

  struct Case {
    const char* name;
    net::HttpResult first;  // the raw-file host's answer
    std::size_t firstFetches;
  };
  const Case cases[] = {
      {"unreachable", testkit::FakeTransport::failed("请求失败：连接超时"), 1},
      {"an error status", testkit::FakeTransport::answered("Not Found", 404), 1},
      {"still unavailable", testkit::FakeTransport::answered("该内容无法显示"), kMaxNoticeFetches},
      // A success status, but not the document: the next address is asked.
      {"a block page", testkit::FakeTransport::answered("<!DOCTYPE html>\n<html>blocked</html>"), 1},
      {"a rate-limit answer", testkit::FakeTransport::answered(R"({"message":"API rate limit exceeded"})"), 1},
  };
  for (const Case& c : cases) {
    out_.str("");
    http_.forgetRequests();
    http_.answerWith([&](const net::HttpRequest& request) {
      if (request.url == notices[0] || request.url == lists[0]) return c.first;
      return testkit::FakeTransport::answered(request.url == notices[1] ? noticeWith() : "7\n8");
    });
    isUpdate(context_);
    EXPECT_TRUE(printed().ends_with("公告来自 " + notices[1] + "\n欢迎使用 Morvane！\n")) << c.name << printed();
    EXPECT_EQ(entries(getRemoteShopid(context_)), (std::vector<std::string>{"7", "8"})) << c.name;
    EXPECT_NE(printed().find("远程 shopid 列表来自 " + lists[1] + "\n"), std::string::npos) << c.name;
    std::size_t atFirst = 0;
    for (const net::HttpRequest& request : http_.requests()) atFirst += request.url == notices[0] ? 1 : 0;
    EXPECT_EQ(atFirst, c.firstFetches) << c.name;
  }
}

// The notice is read whatever the status, and the list too where it holds
// shop ids; an answer that is not the document fails over, naming its
// status, and an empty one counts only with a success status.
TEST_F(MakersNoticeTest, ADocumentIsReadWhateverItsStatus) {
  maker_.noticeOverride = {"https://first.test/notice.json", kNoticeUrl};
  maker_.shopListOverride = {"https://first.test/shopid.txt", kShopListUrl};
  struct Case {
    int status;
    std::string notice, list;  // what the first address answers
    bool firstServes;
  };
  const Case cases[] = {
      {500, noticeWith({{"readme1", "来自第一个地址"}}), "7\n8", true},
      {404, std::string(text::kUtf8Bom) + noticeWith({{"readme1", "来自第一个地址"}}), "7\n8", true},
      {500, "Internal Server Error", "Internal Server Error", false},
      {404, "", "", false},
  };
  for (const Case& c : cases) {
    out_.str("");
    http_.answerWith([&](const net::HttpRequest& request) {
      if (request.url.find("first.test") != std::string::npos) {
        return testkit::FakeTransport::answered(request.url.ends_with(".json") ? c.notice : c.list, c.status);
      }
      return testkit::FakeTransport::answered(request.url == kNoticeUrl ? notice_ : "1");
    });
    isUpdate(context_);
    const ShopList list = getRemoteShopid(context_);
    if (c.firstServes) {
      EXPECT_NE(printed().find("公告来自 https://first.test/notice.json\n来自第一个地址"), std::string::npos)
          << printed();
      EXPECT_EQ(entries(list), (std::vector<std::string>{"7", "8"}));
    } else {
      EXPECT_NE(
          printed().find("公告地址 https://first.test/notice.json 不可用：HTTP " + std::to_string(c.status) + "\n"),
          std::string::npos)
          << printed();
      EXPECT_NE(printed().find("远程 shopid 列表地址 https://first.test/shopid.txt 不可用：HTTP " +
                               std::to_string(c.status) + "\n"),
                std::string::npos)
          << printed();
      EXPECT_EQ(entries(list), (std::vector<std::string>{"1"}));
    }
  }
}

TEST_F(MakersNoticeTest, WhenNoAddressGivesTheDocumentEachIsNamedWithWhy) {
  maker_.noticeOverride = {"https://user:password@first.test/notice.json?key=secret", "https://second.test/notice.json",
                           "https://third.test/notice.json"};
  maker_.shopListOverride = {"https://first.test/shopid.txt", "https://second.test/shopid.txt"};
  http_.answerWith([](const net::HttpRequest& request) {
    if (request.url.find("first.test") != std::string::npos) return testkit::FakeTransport::answered("Not Found", 404);
    if (request.url.find("second.test") != std::string::npos) {
      return testkit::FakeTransport::answered("<!DOCTYPE html>\n<html>blocked</html>");
    }
    return testkit::FakeTransport::answered("该内容无法显示");
  });
  const auto noticeExit = expectExit([&] { isUpdate(context_); });
  EXPECT_EQ(noticeExit.code, 666);
  EXPECT_EQ(printed(),
            "公告地址 https://first.test/notice.json 不可用：HTTP 404\n"
            "公告地址 https://second.test/notice.json 不可用：HTTP 200，应答不是公告\n"
            "公告地址 https://third.test/notice.json 不可用：HTTP 200，该内容无法显示\n"
            "请检查您的环境/版本是否正常！\n");

  // The last address's block page is not walked as shop ids either.
  out_.str("");
  const auto listExit = expectExit([&] { getRemoteShopid(context_); });
  EXPECT_EQ(listExit.code, 999);
  EXPECT_EQ(printed(),
            "远程 shopid 列表地址 https://first.test/shopid.txt 不可用：HTTP 404\n"
            "远程 shopid 列表地址 https://second.test/shopid.txt 不可用：HTTP 200，应答不是远程 shopid 列表\n"
            "无法从远程获取shopid\n");
}

TEST_F(MakersNoticeTest, EachAddressHasOneDeadlineForAllItsFetches) {
  maker_.noticeOverride = {"https://slow.test/notice.json", kNoticeUrl};
  // The slow server takes 12 s for each "该内容无法显示".
  http_.answerWith([this](const net::HttpRequest& request) {
    if (request.url == kNoticeUrl) return testkit::FakeTransport::answered(notice_);
    clock_.sleep(12);
    return testkit::FakeTransport::answered("该内容无法显示");
  });
  isUpdate(context_);
  std::vector<double> limits;
  for (const net::HttpRequest& request : http_.requests()) {
    if (request.url != kNoticeUrl) limits.push_back(request.timeoutSeconds);
  }
  // Each fetch gets what is left of the address's 30 s.
  EXPECT_EQ(limits, (std::vector<double>{30, 18, 6}));
  EXPECT_TRUE(
      printed().starts_with("公告地址 https://slow.test/notice.json 不可用：HTTP 200，该内容无法显示\n" + from_))
      << printed();
}

TEST_F(MakersNoticeTest, TheRemoteListSplitsAtLineFeedsOnly) {
  struct Case {
    std::string text;
    std::vector<std::string> entries;
  };
  const Case cases[] = {{"1\n2\n", {"1", "2", ""}},
                        {"", {""}},
                        {"1\r\n2", {"1\r", "2"}},
                        {" 3 ", {" 3 "}},
                        {std::string(text::kUtf8Bom) + "4\n5", {"4", "5"}}};  // the mark is dropped
  for (const Case& c : cases) {
    setShopList(c.text);
    EXPECT_EQ(entries(getRemoteShopid(context_)), c.entries) << c.text;
  }
}

TEST_F(MakersNoticeOverTheWireTest, TheSecondAddressAnswersWhenTheFirstRefusesOrHasNothing) {
  const std::string refusing = "https://127.0.0.1:1/publish/notice.json";
  const std::string missing = platform_.noticeUrl() + ".missing?key=secret";
  maker_.noticeOverride = {refusing, missing, platform_.noticeUrl()};
  isUpdate(context_);
  EXPECT_NE(printed().find("请求失败"), std::string::npos);
  EXPECT_TRUE(printed().ends_with("公告来自 " + platform_.noticeUrl() + "\n欢迎使用 Morvane！\n")) << printed();
  EXPECT_EQ(printed().find("secret"), std::string::npos);
}

TEST_F(MakersNoticeOverTheWireTest, AnAnswerPastItsCapIsRefused) {
  // A notice of 2 MiB: far past any real one, though the transport takes it.
  platform_.setNotice(noticeWith({{"footer", std::string(std::size_t{2} << 20, 'x')}}));
  const auto exit = expectExit([&] { isUpdate(context_); });
  EXPECT_EQ(exit.code, 666);
  EXPECT_EQ(printed(), "公告地址 " + platform_.noticeUrl() + " 不可用：请求失败：应答超过 1 MiB，已放弃\n" +
                           "请检查您的环境/版本是否正常！\n");
}

TEST_F(MakersNoticeOverTheWireTest, AnUnreachableListEndsWithCode999) {
  platform_.tap().setResetConnections(true);
  const auto exit = expectExit([&] { getRemoteShopid(context_); });
  EXPECT_EQ(exit.code, 999);
  EXPECT_EQ(exit.kind, console::ExitKind::Delayed);
  EXPECT_NE(printed().find("无法从远程获取shopid\n"), std::string::npos);
}

}  // namespace
}  // namespace morvane::run
