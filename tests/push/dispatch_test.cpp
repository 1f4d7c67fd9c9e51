#include "push/dispatch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <iostream>
#include <map>
#include <mutex>
#include <thread>

#include "net/curl_http_client.h"
#include "push/channel.h"
#include "push/channel_table.h"
#include "push/push_transport.h"
#include "testkit/push_fixture.h"
#include "testkit/trust.h"
#include "text/decimal.h"

namespace morvane::push {
namespace {

// What reached each service, and when by the run's (fake) clock.
class DispatchTest : public testkit::PushFixture {
 protected:
  struct Arrival {
    std::string text;
    double at;  // seconds since the test began
  };

  DispatchTest() {
    pushes_.setListener([this](const sandbox::SeenPush& push) {
      const double at = std::chrono::duration<double>(clock_.monotonicNow() - start_).count();
      std::lock_guard lock(mutex_);
      arrived_[push.channel].push_back({push.text, at});
    });
  }

  std::vector<Arrival> arrivedAt(const std::string& channel) {
    std::lock_guard lock(mutex_);
    return arrived_[channel];
  }
  std::vector<double> timesAt(const std::string& channel) {
    std::vector<double> times;
    for (const Arrival& arrival : arrivedAt(channel)) times.push_back(arrival.at);
    return times;
  }
  // The parts that reached `channel` from one push, marks checked and taken
  // off, joined again.
  static std::string joined(const std::vector<Arrival>& parts, const std::string& channel) {
    std::string whole;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      std::string text = parts[i].text;
      if (parts.size() > 1) {
        const std::string mark = "(" + std::to_string(i + 1) + "/" + std::to_string(parts.size()) + ")\n";
        EXPECT_TRUE(text.starts_with(mark)) << channel << ": " << text.substr(0, 20);
        if (text.starts_with(mark)) text.erase(0, mark.size());
      }
      whole += (i == 0 ? "" : "\n") + text;
    }
    return whole;
  }
  void forgetArrivals() {
    std::lock_guard lock(mutex_);
    arrived_.clear();
  }
  double elapsed() const { return std::chrono::duration<double>(clock_.monotonicNow() - start_).count(); }

  const std::chrono::steady_clock::time_point start_ = clock_.monotonicNow();
  std::mutex mutex_;
  std::map<std::string, std::vector<Arrival>> arrived_;  // guarded by mutex_
};

TEST(NotifyModeTest, ChannelsWithTheirSettingsInFixedOrder) {
  settings::Settings settings;
  EXPECT_TRUE(notifyMode(settings).empty());
  settings.channels["BARK"] = "b";
  settings.channels["QYWX_AM"] = "q";
  settings.channels["TG_BOT_TOKEN"] = "t";  // without TG_USER_ID: no Telegram
  settings.channels["PUSH_PLUS_TOKEN"] = "p";
  EXPECT_EQ(notifyMode(settings), (std::vector<std::string>{"pushplus", "wecom_app", "bark"}));
  settings.channels["TG_USER_ID"] = "u";
  EXPECT_EQ(notifyMode(settings), (std::vector<std::string>{"pushplus", "telegram_bot", "wecom_app", "bark"}));
  settings.channels["QYWX_KEY"] = "k";
  settings.channels["PUSH_KEY"] = "s";
  EXPECT_EQ(notifyMode(settings),
            (std::vector<std::string>{"pushplus", "telegram_bot", "wecom_app", "bark", "serverchan", "wecom_bot"}));
  // Each later channel by the setting that makes it, after the first four.
  settings::ChannelSettings& channels = settings.channels;
  channels["WEBHOOK_URL"] = "w";
  channels["WXPUSHER_APP_TOKEN"] = "x";
  channels["DEER_KEY"] = "d";
  channels["GOTIFY_TOKEN"] = "t";  // without GOTIFY_URL: no Gotify
  channels["NTFY_URL"] = "n";      // without NTFY_TOPIC: no ntfy
  channels["FSKEY"] = "f";
  channels["DD_BOT_SECRET"] = "s";  // without DD_BOT_TOKEN: no DingTalk
  EXPECT_EQ(notifyMode(settings),
            (std::vector<std::string>{"pushplus", "telegram_bot", "wecom_app", "bark", "serverchan", "wecom_bot",
                                      "feishu_bot", "pushdeer", "wxpusher", "webhook"}));
  channels["GOTIFY_URL"] = "g";
  channels["NTFY_TOPIC"] = "n";
  channels["DD_BOT_TOKEN"] = "d";
  channels["SMTP_SERVER"] = "smtp.example.com:465";
  EXPECT_EQ(notifyMode(settings),
            (std::vector<std::string>{"pushplus", "telegram_bot", "wecom_app", "bark", "serverchan", "wecom_bot",
                                      "dingtalk_bot", "feishu_bot", "ntfy", "gotify", "pushdeer", "wxpusher", "webhook",
                                      "email"}));
}

TEST_F(DispatchTest, SendAppendsTheFooterAndFollowsNotifyMode) {
  settings_.channels["PUSH_PLUS_TOKEN"] = "pptoken";
  settings_.channels["BARK"] = "barkkey";
  notifyMode_ = {"pushplus", "bark"};
  dispatch_.setFooter("尾注");
  dispatch_.send("T", "C");
  const auto requests = pushes_.tap().requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].path, "/send");
  EXPECT_NE(requests[0].body.find(R"("content": "C\n\n\u5c3e\u6ce8")"), std::string::npos) << requests[0].body;
  EXPECT_EQ(requests[1].path, "/barkkey/T/C%0A%0A%E5%B0%BE%E6%B3%A8");
  EXPECT_EQ(printed(), "\n\nPUSHPLUS服务启动\n推送成功！\n\n\nbark服务启动\n推送成功！\n");
  expectNoSecretPrinted();
}

TEST_F(DispatchTest, NothingIsSentWithoutChannels) {
  dispatch_.send("T", "C");
  EXPECT_TRUE(pushes_.tap().requests().empty());
  EXPECT_EQ(printed(), "");
}

// A report of `accounts` accounts, as the run's statistics print it.
std::string longReport(int accounts = 200) {
  std::string report = "###【本次统计 2026-12-16 08:30:00】###\n\n";
  for (int i = 1; i <= accounts; ++i) {
    report += "账号" + std::to_string(i) + ":【用户" + std::to_string(i) + "】\n\t└成功入会【15】个，收获【457】京豆\n";
  }
  return report + "\n本次总累计获得：" + std::to_string(457 * accounts) + " 京豆";
}

// Every channel, held to the limits its service publishes (the loopback
// services refuse what passes them, by the run's clock).
TEST_F(DispatchTest, ALongReportArrivesWholeInMarkedPartsOnEveryChannel) {
  configureEveryChannel();
  settings_.channels["CHRONOCAT_QQ"] = "user_id=10001";  // each part once
  settings_.channels["CONSOLE"] = "false";               // it reaches no service
  notifyMode_ = notifyMode(settings_);
  dispatch_.setFooter("—— Morvane");
  const std::string report = longReport();
  const auto outcomes = dispatch_.send("【Morvane】", report);

  ASSERT_EQ(outcomes.size(), 23u);
  for (const PushOutcome& outcome : outcomes) EXPECT_TRUE(outcome.sent) << outcome.channel;
  const std::map<std::string, std::size_t> atLeast = {
      {"PushPlus", 1},       {"Telegram", 2},   {"企业微信", 5},   {"Bark", 3},          {"ServerChan", 1},
      {"企业微信机器人", 5}, {"钉钉机器人", 1}, {"飞书机器人", 1}, {"ntfy", 3},          {"Gotify", 1},
      {"PushDeer", 1},       {"WxPusher", 1},   {"Webhook", 1},    {"邮件", 1},          {"go-cqhttp", 2},
      {"Qmsg酱", 2},         {"Chronocat", 2},  {"PushMe", 1},     {"Synology Chat", 1}, {"微加机器人", 1},
      {"智能微秘书", 1},     {"OpeniLink", 1},  {"iGot", 1}};
  for (const auto& [channel, parts] : atLeast) {
    const std::vector<Arrival> arrived = arrivedAt(channel);
    ASSERT_GE(arrived.size(), parts) << channel;
    EXPECT_EQ(joined(arrived, channel), report + "\n\n—— Morvane") << channel;
  }
  EXPECT_EQ(printed().find("发送过快"), std::string::npos);
}

// 25 expired accounts and one valid one made 52 bot requests within 1.3 s,
// and DingTalk and the WeCom group bot refused the report; 1,000 accounts
// made 38 WeCom-bot parts. Paced, every message of the run arrives, with no
// "too fast" answer on the way. (A free ServerChan key takes 5 messages a
// day, which no pace keeps: it is left out here.)
TEST_F(DispatchTest, ARunsPushesKeepEveryServicesRate) {
  configureEveryChannel();
  settings_.channels["PUSH_KEY"].clear();
  settings_.channels["CONSOLE"] = "false";
  notifyMode_ = notifyMode(settings_);
  ASSERT_EQ(notifyMode_.size(), 22u);
  dispatch_.setFooter("—— Morvane");
  for (int i = 1; i <= 25; ++i) {
    for (const PushOutcome& outcome : dispatch_.send("【Morvane】Cookie 已失效！", "账号" + std::to_string(i))) {
      EXPECT_TRUE(outcome.sent) << outcome.channel << " " << i;
    }
  }
  const std::string report = longReport(1000);
  for (const PushOutcome& outcome : dispatch_.send("【Morvane】", report)) EXPECT_TRUE(outcome.sent) << outcome.channel;
  for (const char* channel : {"钉钉机器人", "企业微信机器人", "Telegram", "PushPlus", "ntfy", "飞书机器人"}) {
    const std::vector<Arrival> arrived = arrivedAt(channel);
    ASSERT_GT(arrived.size(), 25u) << channel;
    EXPECT_EQ(joined({arrived.begin() + 25, arrived.end()}, channel), report + "\n\n—— Morvane") << channel;
  }
  EXPECT_EQ(printed().find("发送过快"), std::string::npos);
  EXPECT_EQ(printed().find("未发送"), std::string::npos);
  std::cout << "[ figures  ] 25 expired-account pushes and a report of 1,000 accounts to 22 channels took " << elapsed()
            << " s of waiting; " << arrivedAt("企业微信机器人").size() - 25 << " WeCom-bot parts\n";
}

// Each channel keeps its own clock: the next message goes to the channel
// that may send soonest, so the slowest sets the time, not the sum.
TEST_F(DispatchTest, AChannelThatMustWaitHoldsUpNoOther) {
  settings_.channels["DD_BOT_TOKEN"] = "ddtoken";
  settings_.channels["FSKEY"] = "fskey";
  settings_.channels["BARK"] = "barkkey";
  notifyMode_ = notifyMode(settings_);
  std::string report;  // 4 parts of 20,000 bytes
  for (int line = 0; line < 2000; ++line) report += "account " + std::to_string(line + 1000) + " joined 15 shops\n";
  dispatch_.deliver("T", report);
  const std::vector<double> dingtalk = timesAt("钉钉机器人");
  const std::vector<double> feishu = timesAt("飞书机器人");
  ASSERT_EQ(dingtalk.size(), 4u);
  ASSERT_EQ(feishu.size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_NEAR(dingtalk[i], 3.2 * static_cast<double>(i), 1e-6) << i;  // 20 a minute
    EXPECT_NEAR(feishu[i], 0.65 * static_cast<double>(i), 1e-6) << i;   // 5 a second, 100 a minute
  }
  EXPECT_GT(timesAt("Bark").size(), 4u);
  for (const double at : timesAt("Bark")) EXPECT_EQ(at, 0);  // no published rate
  EXPECT_NEAR(elapsed(), 9.6, 1e-6);
}

// The pace holds across pushes: an expired account's push and the report
// count alike, and ntfy lets a burst of 60 go before one every 5 s.
TEST_F(DispatchTest, ThePaceHoldsAcrossPushesAndBurstsWhereTheServiceAllowsThem) {
  settings_.channels["PUSH_PLUS_TOKEN"] = "pptoken";
  settings_.channels["NTFY_TOPIC"] = "ntfytopic";
  notifyMode_ = {"ntfy"};
  for (int i = 0; i < 62; ++i) dispatch_.deliver("T", "C");
  notifyMode_ = {"pushplus"};
  for (int i = 0; i < 4; ++i) dispatch_.deliver("T", "C");
  const std::vector<double> ntfy = timesAt("ntfy");
  ASSERT_EQ(ntfy.size(), 62u);
  EXPECT_EQ(ntfy[59], ntfy[0]);
  EXPECT_NEAR(ntfy[60] - ntfy[0], 5.2, 1e-6);
  EXPECT_NEAR(ntfy[61] - ntfy[60], 5.2, 1e-6);
  const std::vector<double> pushplus = timesAt("PushPlus");  // 5 a minute
  ASSERT_EQ(pushplus.size(), 4u);
  for (std::size_t i = 1; i < pushplus.size(); ++i) EXPECT_NEAR(pushplus[i] - pushplus[i - 1], 12.5, 1e-6) << i;
}

// An answer that says "too fast" is tried once more, after the wait it
// names or the channel's interval; a second one fails the part, named.
TEST_F(DispatchTest, ATooFastAnswerIsTriedOnceMoreAfterItsWait) {
  struct Case {
    const char* name;  // in notify_mode
    const char* label;
    std::string path;  // where the service takes messages
    int status;
    const char* answer;
    double wait;
  };
  const Case cases[] = {
      {"telegram_bot", "Telegram", "/bot" + madeUp("TG_BOT_TOKEN") + "/sendMessage", 429,
       R"({"ok":false,"error_code":429,"description":"Too Many Requests: retry after 5","parameters":{"retry_after":5}})",
       5},
      {"dingtalk_bot", "钉钉机器人", "/robot/send", 200, R"({"errcode":130101,"errmsg":"send too fast"})", 3.2},
      {"wecom_bot", "企业微信机器人", "/cgi-bin/webhook/send", 200, R"({"errcode":45009,"errmsg":"freq"})", 3.2},
      {"wecom_app", "企业微信", "/cgi-bin/message/send", 200, R"({"errcode":45009,"errmsg":"freq"})", 3.2},
      // A second at least, where the interval is shorter.
      {"feishu_bot", "飞书机器人", "/open-apis/bot/v2/hook/" + madeUp("FSKEY"), 200,
       R"({"code":11232,"msg":"frequency limited"})", 1},
      {"ntfy", "ntfy", "/ntfy/" + madeUp("NTFY_TOPIC"), 429, R"({"code":42901,"http":429,"error":"limit reached"})",
       5.2},
      {"pushdeer", "PushDeer", "/message/push", 429, "Too Many Requests", 1.1},
      {"pushplus", "PushPlus", "/send", 429, "Too Many Requests", 12.5},
      {"bark", "Bark", "/" + madeUp("BARK") + "/T/C", 429, "Too Many Requests", 1},  // no interval of its own: a second
  };
  configureEveryChannel();
  for (const Case& c : cases) {
    for (const int refusals : {1, 2}) {
      out_.str("");
      clock_.sleep(3600);  // every service's rate free again
      const std::size_t slept = clock_.sleeps().size();
      pushes_.tap().clearRequests();
      int refused = 0;
      std::mutex mutex;
      pushes_.tap().setRewriter([&](const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(mutex);
        if (request.path != c.path || refused == refusals) return;
        ++refused;
        response.status = c.status;
        response.set_content(c.answer, "application/json");
      });
      notifyMode_ = {c.name};
      const std::vector<PushOutcome> outcomes = dispatch_.deliver("T", "C");
      pushes_.tap().setRewriter(nullptr);
      ASSERT_EQ(outcomes.size(), 1u);
      EXPECT_EQ(outcomes[0].sent, refusals == 1) << c.name;
      std::size_t tries = 0;
      for (const auto& request : pushes_.tap().requests()) tries += request.path == c.path ? 1 : 0;
      EXPECT_EQ(tries, 2u) << c.name;
      std::vector<double> waits;
      for (std::size_t i = slept; i < clock_.sleeps().size(); ++i) waits.push_back(clock_.sleeps()[i].seconds);
      ASSERT_EQ(waits.size(), 1u) << c.name;
      EXPECT_NEAR(waits[0], c.wait, 1e-6) << c.name;
      EXPECT_NE(printed().find(std::string(c.label) + "：发送过快被拒，" + text::formatDecimal(c.wait) + " 秒后重发"),
                std::string::npos)
          << printed();
      // The failure line stands only for a message that finally did not
      // arrive.
      EXPECT_EQ(printed().find("推送失败"), refusals == 1 ? std::string::npos : printed().find("推送失败！\n"))
          << c.name << "\n"
          << printed();
      if (refusals == 2) {
        EXPECT_NE(printed().find(std::string(c.label) + "：重发后仍被拒为发送过快（HTTP "), std::string::npos)
            << printed();
      }
    }
  }
}

// The standard Retry-After header names the wait as well as a body does,
// in seconds or as an HTTP date; a 503 that names none is a service briefly
// away, asked once more after the transport's pause.
TEST_F(DispatchTest, TheWaitOfARetryAfterHeaderIsHonoured) {
  const auto httpDate = [](std::chrono::system_clock::time_point at) {
    const std::time_t t = std::chrono::system_clock::to_time_t(at);
    std::tm utc{};
    gmtime_r(&t, &utc);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &utc);
    return std::string(text);
  };
  struct Case {
    const char* name;
    std::string path;
    int status;
    std::string retryAfter;  // empty: no header
    std::string answer;
    double lowest, highest;  // the wait; both 0: not sent again
  };
  const std::string inTen = httpDate(std::chrono::system_clock::now() + std::chrono::seconds(10));
  const Case cases[] = {
      {"ntfy", "/ntfy/" + madeUp("NTFY_TOPIC"), 429, "3", "", 3, 3},
      {"ntfy", "/ntfy/" + madeUp("NTFY_TOPIC"), 503, "4", "", 4, 4},
      {"webhook", "/webhook/report", 429, inTen, "", 8, 10},  // the date is counted from now
      {"webhook", "/webhook/report", 503, "", "", PushTransport::kRepeatPause, PushTransport::kRepeatPause},
      // The wait in the body wins.
      {"telegram_bot", "/bot" + madeUp("TG_BOT_TOKEN") + "/sendMessage", 429, "30",
       R"({"ok":false,"error_code":429,"parameters":{"retry_after":2}})", 2, 2},
  };
  configureEveryChannel();
  for (const Case& c : cases) {
    out_.str("");
    clock_.sleep(3600);
    const std::size_t slept = clock_.sleeps().size();
    pushes_.tap().clearRequests();
    std::mutex mutex;
    bool refused = false;
    pushes_.tap().setRewriter([&](const httplib::Request& request, httplib::Response& response) {
      std::lock_guard lock(mutex);
      if (request.path != c.path || refused) return;
      refused = true;
      response.status = c.status;
      if (!c.retryAfter.empty()) response.set_header("Retry-After", c.retryAfter);
      response.set_content(c.answer, "application/json");
    });
    notifyMode_ = {c.name};
    const bool sent = dispatch_.deliver("T", "C")[0].sent;
    pushes_.tap().setRewriter(nullptr);
    std::size_t tries = 0;
    for (const auto& request : pushes_.tap().requests()) tries += request.path == c.path ? 1 : 0;
    const bool again = c.highest > 0;
    EXPECT_EQ(sent, again) << c.name << " " << c.status << "\n" << printed();
    EXPECT_EQ(tries, again ? 2u : 1u) << c.name;
    if (!again) continue;
    ASSERT_EQ(clock_.sleeps().size(), slept + 1) << c.name;
    const double wait = clock_.sleeps().back().seconds;
    EXPECT_GE(wait, c.lowest) << c.name << " " << c.retryAfter;
    EXPECT_LE(wait, c.highest) << c.name << " " << c.retryAfter;
  }
}

// A push that travels in an address is measured as it is sent: the base,
// the key and the title included, a blank in the webhook's address as
// "%20", and "$content" as often as the address holds it.
TEST_F(DispatchTest, AnAddressIsMeasuredAsItIsSent) {
  settings_.channels["BARK"] = "barkkey";
  settings_.channels["WEBHOOK_URL"] = pushes_.webhookUrl() + "?title=$title&content=$content&again=$content";
  settings_.channels["WEBHOOK_METHOD"] = "GET";
  notifyMode_ = notifyMode(settings_);
  std::string report;  // blanks cost 3 bytes as "%20", 1 as "+"
  for (int line = 0; line < 400; ++line) report += "a b c d e f g h i j k l m n o p q r s t u v w x y z\n";
  const std::string title = "【Morvane】京东开卡";
  for (const PushOutcome& outcome : dispatch_.deliver(title, report)) EXPECT_TRUE(outcome.sent) << outcome.channel;
  const std::string base = services_.baseUrl();
  std::map<std::string, std::vector<std::size_t>> sizes;  // addresses by service
  for (const testkit::RecordedRequest& request : pushes_.tap().requests()) {
    const std::string address = base + request.path + (request.rawQuery.empty() ? "" : "?" + request.rawQuery);
    sizes[request.path.starts_with("/webhook/") ? "Webhook" : "Bark"].push_back(address.size());
  }
  for (const char* channel : {"Bark", "Webhook"}) {
    const std::vector<std::size_t>& sent = sizes[channel];
    ASSERT_GT(sent.size(), 1u) << channel;
    for (std::size_t i = 0; i < sent.size(); ++i) {
      EXPECT_LE(sent[i], 6000u) << channel << " " << i;
      if (i + 1 < sent.size()) {
        EXPECT_GT(sent[i], 5800u) << channel << " " << i;  // the room is used
      }
    }
    EXPECT_TRUE(joined(arrivedAt(channel), channel) == report) << channel;
  }
}

// A failed part is named; every other part is still sent.
TEST_F(DispatchTest, AFailedPartIsNamed) {
  settings_.channels["QYWX_KEY"] = "botkey";
  notifyMode_ = notifyMode(settings_);
  int messages = 0;
  std::mutex mutex;
  pushes_.tap().setRewriter([&](const httplib::Request& request, httplib::Response& response) {
    std::lock_guard lock(mutex);
    if (request.path == "/cgi-bin/webhook/send" && ++messages == 2) {
      response.set_content(R"({"errcode":93000,"errmsg":"invalid webhook url"})", "application/json");
    }
  });
  const auto outcomes =
      dispatch_.deliver("T", std::string(1500, 'a') + "\n" + std::string(1500, 'b') + "\n" + std::string(1500, 'c'));
  pushes_.tap().setRewriter(nullptr);
  EXPECT_FALSE(outcomes[0].sent);
  EXPECT_EQ(messages, 3);
  EXPECT_NE(printed().find("企业微信机器人 的第 (2/3) 部分：未送达\n"), std::string::npos) << printed();
  EXPECT_EQ(printed().find("(1/3) 部分：未送达"), std::string::npos);
}

// A channel that would wait past its cap in one push stops there and says
// how many parts it did not send: a service's long retry_after, or more
// parts than the pace lets through in two minutes.
TEST_F(DispatchTest, AChannelStopsWaitingAtItsCapAndSaysWhatItDidNotSend) {
  settings_.channels["TG_BOT_TOKEN"] = "123:tgtoken";
  settings_.channels["TG_USER_ID"] = "42";
  settings_.channels["PUSH_PLUS_TOKEN"] = "pptoken";
  notifyMode_ = notifyMode(settings_);
  pushes_.tap().setRewriter([](const httplib::Request& request, httplib::Response& response) {
    if (request.path != "/bot123:tgtoken/sendMessage") return;
    response.status = 429;
    response.set_content(R"({"ok":false,"error_code":429,"parameters":{"retry_after":500}})", "application/json");
  });
  std::string report;  // 12 parts of 20,000 bytes for PushPlus
  for (int part = 0; part < 12; ++part) report += std::string(19000, 'x') + "\n";
  const auto outcomes = dispatch_.deliver("T", report);
  pushes_.tap().setRewriter(nullptr);
  EXPECT_FALSE(outcomes[0].sent);
  EXPECT_FALSE(outcomes[1].sent);
  EXPECT_EQ(arrivedAt("PushPlus").size(), 10u);  // 9 waits of 12.5 s
  EXPECT_NE(printed().find("PushPlus：为避开服务的频率限制还需等待，本次推送已等待 112 秒，不再等待：12 部分中有 2 "
                           "部分未发送"),
            std::string::npos)
      << printed();
  EXPECT_NE(
      printed().find("推送失败！\nTelegram 的第 (1/60) 部分：发送过快被拒，服务要求 500.0 秒后重发，超过本次推送的"
                     "等待上限\n"),
      std::string::npos)
      << printed();
  EXPECT_NE(printed().find("Telegram：为避开服务的频率限制还需等待，本次推送已等待 0 秒，不再等待：60 部分中有 60 "
                           "部分未发送"),
            std::string::npos)
      << printed();

  // A wait past any clock's reach is a long wait, not an overflow.
  out_.str("");
  notifyMode_ = {"telegram_bot"};
  pushes_.tap().setRewriter([](const httplib::Request&, httplib::Response& response) {
    response.status = 429;
    response.set_content(R"({"ok":false,"error_code":429,"parameters":{"retry_after":1e300}})", "application/json");
  });
  clock_.sleep(3600);
  EXPECT_FALSE(dispatch_.deliver("T", "C")[0].sent);
  pushes_.tap().setRewriter(nullptr);
  EXPECT_NE(printed().find("Telegram：为避开服务的频率限制还需等待"), std::string::npos) << printed();
}

// A push whose title is one of SKIP_PUSH_TITLE's lines is not sent, and
// that is said; any other goes.
TEST_F(DispatchTest, ATitleListedInSkipPushTitleIsNotPushed) {
  settings_.channels["QYWX_KEY"] = "botkey";
  settings_.channels["SKIP_PUSH_TITLE"] = "其他标题\n 【Morvane】Cookie 已失效！ \n";
  notifyMode_ = notifyMode(settings_);
  EXPECT_TRUE(dispatch_.deliver("【Morvane】Cookie 已失效！", "C").empty());
  EXPECT_TRUE(pushes_.tap().requests().empty());
  EXPECT_EQ(printed(), "【Morvane】Cookie 已失效！ 在SKIP_PUSH_TITLE环境变量内，跳过推送！\n");
  EXPECT_TRUE(dispatch_.deliver("【Morvane】报告", "C")[0].sent);
}

// The helper's HITOKOTO appends a quote fetched from a third party: it is
// said once, and not done.
TEST_F(DispatchTest, HitokotoIsSaidOnceAndNotDone) {
  settings_.channels["QYWX_KEY"] = "botkey";
  settings_.channels["HITOKOTO"] = "true";
  notifyMode_ = notifyMode(settings_);
  EXPECT_TRUE(dispatch_.deliver("T", "C")[0].sent);
  EXPECT_TRUE(dispatch_.deliver("T", "C")[0].sent);
  const std::string line = "HITOKOTO 已设置：本程序的推送不附加一言，只发送报告本身\n";
  EXPECT_EQ(printed().find(line), 0u) << printed();
  EXPECT_EQ(printed().find(line, 1), std::string::npos);
  for (const auto& request : pushes_.tap().requests()) {
    EXPECT_EQ(request.body, R"({"msgtype": "text", "text": {"content": "T\n\nC"}})");
  }
}

// A service briefly away (a 502, a 503 that names no wait, a 504, the
// connection refused) is asked once more after a pause, which counts
// toward the cap; any other failure is not. Every push names the program.
TEST_F(DispatchTest, AServiceBrieflyAwayIsAskedOnceMoreAfterAPause) {
  settings_.channels["QYWX_KEY"] = "botkey";
  notifyMode_ = notifyMode(settings_);
  struct Case {
    int status;
    bool again;
  };
  for (const Case c : {Case{502, true}, Case{503, true}, Case{504, true}, Case{500, false}, Case{404, false}}) {
    out_.str("");
    clock_.sleep(3600);
    const std::size_t slept = clock_.sleeps().size();
    pushes_.tap().clearRequests();
    std::atomic<bool> failed = false;
    pushes_.tap().setRewriter([&](const httplib::Request&, httplib::Response& response) {
      if (failed.exchange(true)) return;
      response.status = c.status;
      response.set_content("away", "text/plain");
    });
    EXPECT_EQ(dispatch_.deliver("T", "C")[0].sent, c.again) << c.status << "\n" << printed();
    pushes_.tap().setRewriter(nullptr);
    const auto requests = pushes_.tap().requests();
    ASSERT_EQ(requests.size(), c.again ? 2u : 1u) << c.status;
    for (const auto& request : requests) EXPECT_EQ(request.header("User-Agent"), kUserAgent);
    const std::string line = "企业微信机器人：服务暂时不可用（HTTP " + std::to_string(c.status) + "），2 秒后重试一次";
    EXPECT_EQ(printed().find(line) != std::string::npos, c.again) << printed();
    if (c.again) {
      ASSERT_EQ(clock_.sleeps().size(), slept + 1);
      EXPECT_EQ(clock_.sleeps().back().seconds, PushTransport::kRepeatPause);
    }
  }
  // Nobody listening: once more, then the failure.
  out_.str("");
  replaceService("MORVANE_WECOM_URL", "https://127.0.0.1:1");
  EXPECT_FALSE(dispatch_.deliver("T", "C")[0].sent);
  EXPECT_NE(printed().find("企业微信机器人：服务暂时不可用（连接被拒绝），2 秒后重试一次\n"), std::string::npos)
      << printed();
}

// The time of requests that fail counts toward the cap, and a service
// that takes a message and never answers holds up one part, not each.
TEST_F(DispatchTest, FailedAndTimedOutRequestsCountAndATimeoutEndsTheChannelsPush) {
  settings_.channels["QYWX_KEY"] = "botkey";
  notifyMode_ = notifyMode(settings_);
  std::string report;  // six parts of 2,048 bytes
  for (int part = 0; part < 6; ++part) report += std::string(1900, 'x') + "\n";

  // Each failure takes 50 s by the run's clock: the third passes the cap.
  // (A 500: not a service briefly away, which is asked once more.)
  std::atomic<int> asked = 0;
  pushes_.tap().setRewriter([&](const httplib::Request& request, httplib::Response& response) {
    if (request.path != "/cgi-bin/webhook/send") return;
    ++asked;
    clock_.sleep(50);
    response.status = 500;
    response.set_content("Bad Gateway", "text/plain");
  });
  EXPECT_FALSE(dispatch_.deliver("T", report)[0].sent);
  pushes_.tap().setRewriter(nullptr);
  EXPECT_EQ(asked, 3);
  EXPECT_NE(printed().find("6 部分中有 3 部分未发送"), std::string::npos) << printed();

  // A service that never answers: the first part runs into the time limit,
  // the others are given up with one line.
  out_.str("");
  clock_.sleep(3600);
  asked = 0;
  net::TransportOptions options = testkit::trustTestAuthority();
  options.timeoutOverride = 0.3;
  net::CurlHttpClient impatient(options);
  const PushSetup world{pushSettings_, pushServices_, impatient, console_, clock_, &mail_};
  Pushes pushes(world, notifyMode_);
  pushes_.tap().setRewriter([&](const httplib::Request& request, httplib::Response&) {
    if (request.path != "/cgi-bin/webhook/send") return;
    ++asked;
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
  });
  EXPECT_FALSE(pushes.deliver("T", report)[0].sent);
  pushes_.tap().setRewriter(nullptr);
  EXPECT_EQ(asked, 1);
  EXPECT_NE(printed().find("企业微信机器人：请求超时，不再发送余下的部分：6 部分中有 5 部分未发送"), std::string::npos)
      << printed();
}

TEST_F(DispatchTest, TheServicesRefuseWhatPassesTheirLimits) {
  configureEveryChannel();
  // Each call a minute after the last, within every service's rate.
  const auto next = [this] { clock_.sleep(60); };
  EXPECT_TRUE(sendThrough("wecom_bot", "T", std::string(2045, 'x')));
  EXPECT_FALSE(sendThrough("wecom_bot", "T", std::string(2046, 'x')));
  // "T\n\n" and the text: one unit, or byte, past each limit.
  EXPECT_TRUE(sendThrough("telegram_bot", "T", std::string(4093, 'x')));
  next();
  EXPECT_FALSE(sendThrough("telegram_bot", "T", std::string(4094, 'x')));
  EXPECT_TRUE(sendThrough("wecom_app", "T", std::string(2045, 'x')));
  EXPECT_FALSE(sendThrough("wecom_app", "T", std::string(2046, 'x')));
  EXPECT_FALSE(sendThrough("bark", "T", std::string(3000, '\x01')));  // 9 KB once encoded
  // The signed bots' limit is on the body as sent (UTF-8: 3 bytes a
  // Chinese character).
  const std::size_t around = limitFor(*channelNamed("dingtalk_bot"), pushSetup_, "T").overhead;
  EXPECT_TRUE(sendThrough("dingtalk_bot", "T", std::string(20000 - around, 'x')));
  EXPECT_FALSE(sendThrough("dingtalk_bot", "T", std::string(20001 - around, 'x')));
  std::string chinese;
  for (std::size_t i = 0; i < (20000 - around) / 3; ++i) chinese += "京";
  EXPECT_TRUE(sendThrough("dingtalk_bot", "T", chinese));
  const std::size_t feishuAround = limitFor(*channelNamed("feishu_bot"), pushSetup_, "T").overhead;
  EXPECT_TRUE(sendThrough("feishu_bot", "T", std::string(20000 - feishuAround, 'x')));
  next();
  EXPECT_FALSE(sendThrough("feishu_bot", "T", std::string(20001 - feishuAround, 'x')));
  // ntfy's body is the text alone.
  EXPECT_TRUE(sendThrough("ntfy", "T", std::string(4096, 'x')));
  EXPECT_FALSE(sendThrough("ntfy", "T", std::string(4097, 'x')));
}

}  // namespace
}  // namespace morvane::push
