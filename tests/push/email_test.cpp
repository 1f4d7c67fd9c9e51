#include <gtest/gtest.h>

#include <chrono>

#include "push/channel.h"
#include "push/dispatch.h"
#include "push/mail_message.h"
#include "sandbox/smtp_server.h"
#include "testkit/push_fixture.h"

namespace morvane::push {
namespace {

class EmailTest : public testkit::PushFixture {
 protected:
  EmailTest() {
    // Wednesday 2026-12-16 18:00:05 UTC.
    clock_.setWallNow(std::chrono::system_clock::time_point(std::chrono::seconds(1797444005)));
    configureEveryChannel();
    settings_.channels["SMTP_EMAIL"] = "sender@example.com";
  }
};

// The message arrives over TLS, from the start or after STARTTLS, with its
// subject and sender's name as RFC 2047 words and its text in Base64.
TEST_F(EmailTest, AMessageArrivesWholeOverTlsEitherWay) {
  sandbox::SmtpServer startTls(sandbox::SmtpMode::StartTls);
  struct Case {
    sandbox::SmtpServer* server;
    std::string ssl;
  };
  // Without SMTP_SSL the port decides: 465 alone speaks TLS from the start.
  const Case cases[] = {{&pushes_.mail(), "true"}, {&startTls, "false"}, {&startTls, ""}};
  settings_.channels["SMTP_NAME"] = "Morvane 通知";
  settings_.channels["SMTP_EMAIL_TO"] = "a@example.com; b@example.org,";
  for (const Case& c : cases) {
    out_.str("");
    settings_.channels["SMTP_SERVER"] = c.server->hostPort();
    settings_.channels["SMTP_SSL"] = c.ssl;
    EXPECT_TRUE(sendThrough("email", "【Morvane】京东开卡", "第一行\n第二行")) << printed();
    EXPECT_EQ(printed(), "\n\n邮件服务启动\n推送成功！\n");
    ASSERT_FALSE(c.server->mails().empty());
    const sandbox::SeenMail mail = c.server->mails().back();
    EXPECT_EQ(mail.user, "sender@example.com");
    EXPECT_EQ(mail.from, "sender@example.com");
    EXPECT_EQ(mail.to, (std::vector<std::string>{"a@example.com", "b@example.org"}));
    EXPECT_EQ(mail.data,
              "From: =?UTF-8?B?TW9ydmFuZSDpgJrnn6U=?= <sender@example.com>\r\n"
              "To: a@example.com,\r\n b@example.org\r\n"
              "Subject: =?UTF-8?B?44CQTW9ydmFuZeOAkeS6rOS4nOW8gOWNoQ==?=\r\n"
              "Date: Wed, 16 Dec 2026 18:00:05 +0000\r\n"
              "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\nContent-Transfer-Encoding: base64\r\n"
              "\r\n"
              "56ys5LiA6KGMCuesrOS6jOihjA==\r\n");
    EXPECT_TRUE(c.server->passwordsInClear().empty());
    expectNoSecretPrinted();
  }
}

TEST_F(EmailTest, NeverInClearNeverToAServerThatCannotProveItsName) {
  sandbox::SmtpServer plainOnly(sandbox::SmtpMode::PlainOnly);
  sandbox::SmtpServer impostor(sandbox::SmtpMode::ImplicitTls, sandbox::throwawayAuthority().untrusted);
  for (const sandbox::SmtpServer* server : {&plainOnly, &impostor}) {
    out_.str("");
    settings_.channels["SMTP_SERVER"] = server->hostPort();
    settings_.channels["SMTP_SSL"] = server == &plainOnly ? "false" : "true";
    EXPECT_FALSE(sendThrough("email", "T", "C"));
    EXPECT_TRUE(server->mails().empty());
    EXPECT_TRUE(server->passwordsInClear().empty());
    EXPECT_TRUE(printed().starts_with("\n\n邮件服务启动\n发送失败：")) << printed();
    EXPECT_TRUE(printed().ends_with("\n推送失败！\n")) << printed();
    expectNoSecretPrinted();
  }
}

// A provider's server that speaks TLS from the start on a port other than
// 465 never greets a client that waits in clear, and closes when its
// handshake does not come: only then, and only when SMTP_SSL was left to
// the port, does a line say what to set.
TEST_F(EmailTest, ASilentServerOnAPortChosenForStartTlsGetsAHint) {
  sandbox::SmtpServer plainOnly(sandbox::SmtpMode::PlainOnly);
  pushes_.mail().setIdleLimit(std::chrono::milliseconds(300));
  const std::string hint =
      "SMTP_SSL 未设置，" + pushes_.mail().hostPort().substr(10) +
      " 端口按 STARTTLS 连接，但服务器没有应答；若该端口一开始就用 SSL/TLS，请设 SMTP_SSL = true\n";
  struct Case {
    const sandbox::SmtpServer* server;
    std::string ssl;
    bool hinted;
  };
  const Case cases[] = {{&pushes_.mail(), "", true},
                        {&pushes_.mail(), "false", false},  // the user chose STARTTLS
                        {&plainOnly, "", false}};           // it answered, and offered no STARTTLS
  for (const Case& c : cases) {
    out_.str("");
    settings_.channels["SMTP_SERVER"] = c.server->hostPort();
    settings_.channels["SMTP_SSL"] = c.ssl;
    EXPECT_FALSE(sendThrough("email", "T", "C"));
    EXPECT_EQ(printed().find(hint) != std::string::npos, c.hinted) << printed();
    EXPECT_TRUE(printed().ends_with("推送失败！\n")) << printed();
  }
}

// E-mail is in notify_mode by its server; without the login it says which
// setting is missing and sends nothing.
TEST_F(EmailTest, AMissingLoginIsNamed) {
  for (const char* missing : {"SMTP_EMAIL", "SMTP_PASSWORD"}) {
    out_.str("");
    settings_.channels = {};
    configureEveryChannel();
    settings_.channels.erase(missing);
    EXPECT_FALSE(sendThrough("email", "T", "C"));
    EXPECT_EQ(printed(), std::string("\n\n邮件的 ") + missing + " 未设置!!\n取消推送\n");
  }
  EXPECT_TRUE(pushes_.mail().mails().empty());
}

TEST_F(EmailTest, BadSettingsAndRefusalsAreSaid) {
  struct Case {
    void (*change)(settings::ChannelSettings&);
    std::string said;
  };
  const Case cases[] = {
      {[](auto& c) { c["SMTP_SERVER"] = "smtp.example.com:0"; }, "SMTP_SERVER 应为“主机:端口”，如 smtp.qq.com:465"},
      {[](auto& c) { c["SMTP_SERVER"] = "smtp.example.com/x:465"; }, "SMTP_SERVER 应为“主机:端口”，如 smtp.qq.com:465"},
      {[](auto& c) { c["SMTP_SSL"] = "maybe"; }, "SMTP_SSL 应为 true（465 端口的 SSL）或 false（STARTTLS）"},
      {[](auto& c) { c["SMTP_EMAIL"] = "sender@example.com\r\nBcc: x@evil.example"; }, "SMTP_EMAIL 不是有效的邮箱地址"},
      {[](auto& c) { c["SMTP_EMAIL_TO"] = "ok@example.com, <x@evil.example>"; }, "SMTP_EMAIL_TO 中有无效的邮箱地址"},
  };
  for (const Case& c : cases) {
    out_.str("");
    settings_.channels = {};
    configureEveryChannel();
    c.change(settings_.channels);
    EXPECT_FALSE(sendThrough("email", "T", "C"));
    EXPECT_EQ(printed(), "\n\n邮件服务启动\n" + c.said + "\n推送失败！\n");
  }
  out_.str("");
  settings_.channels = {};
  configureEveryChannel();
  settings_.channels["SMTP_SSL"] = "true";
  settings_.channels["SMTP_PASSWORD"] = "wrong";
  EXPECT_FALSE(sendThrough("email", "T", "C"));
  EXPECT_NE(printed().find("发送失败："), std::string::npos) << printed();
  EXPECT_EQ(printed().find("wrong"), std::string::npos) << printed();
}

// A mail client that keeps the request it is given, for what a setting
// makes of the server and the recipients.
class KeptMail final : public net::MailClient {
 public:
  net::MailResult send(const net::MailRequest& request) override {
    kept = request;
    return {true, "", true};
  }
  net::MailRequest kept;
};

// SMTP_SERVICE names a well-known service's server and TLS, which
// SMTP_SERVER and SMTP_SSL override; the recipients may be split by the
// full-width "；", and SMTP_TO is SMTP_EMAIL_TO's older name.
TEST_F(EmailTest, AServiceByNameAndTheRecipientsAsThePanelWritesThem) {
  struct Case {
    settings::ChannelSettings settings;
    std::string host;
    net::MailSecurity security;
    std::vector<std::string> to;
  };
  using S = net::MailSecurity;
  const Case cases[] = {
      {{{"SMTP_SERVICE", "qq"}}, "smtp.qq.com:465", S::ImplicitTls, {"sender@example.com"}},
      {{{"SMTP_SERVICE", "Outlook365"}}, "smtp.office365.com:587", S::StartTls, {"sender@example.com"}},
      {{{"SMTP_SERVICE", "QQ"}, {"SMTP_SERVER", "mail.example.com:25"}},
       "mail.example.com:25",
       S::StartTls,
       {"sender@example.com"}},
      {{{"SMTP_SERVICE", "QQ"}, {"SMTP_SSL", "false"}}, "smtp.qq.com:465", S::StartTls, {"sender@example.com"}},
      {{{"SMTP_SERVICE", "163"}, {"SMTP_TO", "a@example.com；b@example.org"}},
       "smtp.163.com:465",
       S::ImplicitTls,
       {"a@example.com", "b@example.org"}},
      {{{"SMTP_SERVICE", "163"}, {"SMTP_TO", "old@example.com"}, {"SMTP_EMAIL_TO", "new@example.com ；"}},
       "smtp.163.com:465",
       S::ImplicitTls,
       {"new@example.com"}},
  };
  KeptMail kept;
  pushSetup_.mail = &kept;
  for (const Case& c : cases) {
    settings_.channels = c.settings;
    settings_.channels["SMTP_EMAIL"] = "sender@example.com";
    settings_.channels["SMTP_PASSWORD"] = "pw";
    ASSERT_EQ(notifyMode(settings_), std::vector<std::string>{"email"});
    EXPECT_TRUE(sendThrough("email", "T", "C")) << printed();
    EXPECT_EQ(kept.kept.host, c.host);
    EXPECT_EQ(kept.kept.security, c.security) << c.host;
    EXPECT_EQ(kept.kept.to, c.to) << c.host;
  }
  out_.str("");
  settings_.channels["SMTP_SERVICE"] = "nosuch";
  EXPECT_FALSE(sendThrough("email", "T", "C"));
  EXPECT_NE(printed().find("SMTP_SERVICE 不是已知的邮件服务（QQ、QQex、126、163、"), std::string::npos) << printed();
}

TEST(MailMessageTest, LongSubjectsFoldBetweenCharactersAndDatesAreRfc5322) {
  // The subject is 80 bytes: 20 letters and 20 Chinese characters of 3 bytes. That makes 108
  // Base64 characters, while RFC 2047 allows an encoded word 75 in all, so it must fold.
  const std::string message = composeMail({"",
                                           "s@example.com",
                                           {"s@example.com"},
                                           std::string(20, 'x') + "京东开卡入会汇总报告京东开卡入会汇总报告",
                                           "",
                                           std::chrono::system_clock::time_point(std::chrono::seconds(0))});
  EXPECT_NE(message.find("From: s@example.com\r\n"), std::string::npos) << message;
  EXPECT_NE(message.find("Date: Thu, 1 Jan 1970 00:00:00 +0000\r\n"), std::string::npos) << message;
  // The cut relies on Date following Subject directly; the search for "\r\nDate:" passes over the
  // folds inside the subject.
  const auto subject = message.find("Subject: ");
  const auto end = message.find("\r\nDate:");
  const std::string folded = message.substr(subject, end - subject);
  EXPECT_NE(folded.find("?=\r\n =?UTF-8?B?"), std::string::npos) << folded;
  EXPECT_EQ(sandbox::readMail(message).subject, std::string(20, 'x') + "京东开卡入会汇总报告京东开卡入会汇总报告");
}

// A sender's name is a quoted string or encoded words, never a second
// mailbox; no header line passes RFC 5322's 998 characters, however long the
// name or the list of recipients.
TEST(MailMessageTest, NamesNeverReadAsMailboxesAndHeaderLinesStayShort) {
  // Returns everything before the To header, so a From header folded over several lines comes back
  // whole.
  const auto fromLine = [](const std::string& name) {
    const std::string message = composeMail({name, "me@example.test", {"to@example.test"}, "T", "", {}});
    return message.substr(0, message.find("\r\nTo:"));
  };
  EXPECT_EQ(fromLine("Bob <boss@example.test>"), "From: \"Bob <boss@example.test>\" <me@example.test>");
  EXPECT_EQ(fromLine("Smith, Bob \"Boss\""), "From: \"Smith, Bob \\\"Boss\\\"\" <me@example.test>");
  // Plain letters need no encoding for their own sake; at 80 of them the length alone calls for
  // encoded words.
  EXPECT_EQ(fromLine(std::string(80, 'x')).find("From: =?UTF-8?B?"), 0u);

  std::vector<std::string> recipients;
  // The addresses alone come to 1,430 characters, and the name below has 1,200, so either header
  // would pass 998 if left on one line.
  for (int i = 0; i < 60; ++i) recipients.push_back("recipient" + std::to_string(i) + "@example.test");
  const std::string message = composeMail({std::string(1200, 'n'), "me@example.test", recipients, "T", "", {}});
  std::size_t start = 0;
  // Each round measures one line without its CRLF, then moves start past those two characters.
  for (std::size_t end = message.find("\r\n"); end != std::string::npos; end = message.find("\r\n", start)) {
    EXPECT_LE(end - start, 998u) << message.substr(start, 60);
    start = end + 2;
  }
  EXPECT_NE(message.find("recipient0@example.test,\r\n recipient1@example.test"), std::string::npos);
}

}  // namespace
}  // namespace morvane::push
