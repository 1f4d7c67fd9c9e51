// The e-mail channel against a real SMTP server: Debian's aiosmtpd
// (tests/push/smtp_receiver.py), on loopback with a login, speaking TLS from
// the start or after STARTTLS, with the throwaway authority's certificate.
// Each message must arrive whole, to every recipient.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "push/channel.h"
#include "sandbox/authority.h"
#include "sandbox/smtp_server.h"
#include "testkit/process.h"
#include "testkit/push_fixture.h"
#include "testkit/temp_dir.h"

namespace morvane::push {
namespace {

constexpr const char* kPython = "/usr/bin/python3";

// A file that cannot be opened gives an empty string, so a message the server never wrote fails
// the comparison instead of stopping the test.
std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Members are destroyed in reverse order, so receiver_ goes before the folder whose path its
// process was given.
class EmailReceiverTest : public testkit::PushFixture {
 protected:
  // The server in that mode ("smtps", "starttls"); its port.
  int start(const std::string& mode) {
    const sandbox::ServerCertificate& certificate = sandbox::throwawayAuthority().trusted;
    receiver_ = std::make_unique<testkit::Process>(
        kPython, folder_.path().string(), std::map<std::string, std::string>{{"PATH", "/usr/bin:/bin"}},
        std::vector<std::string>{std::string(MORVANE_SOURCE_DIR) + "/tests/push/smtp_receiver.py",
                                 folder_.path().string(), certificate.certFile, certificate.keyFile, mode,
                                 "sender@example.com", "s3cret-pw"});
    // The port is known only once the server prints it, so the output is read after this wait.
    EXPECT_TRUE(receiver_->waitForOutput("listening ", std::chrono::seconds(20))) << receiver_->output();
    const std::string said = receiver_->output();
    // "listening " is 10 characters long: from "listening 40123" the text after it is "40123", and
    // atoi stops at the first character that is no digit.
    return std::atoi(said.substr(said.find("listening ") + 10).c_str());
  }
  // Covers a test that an ASSERT leaves early; after a full run receiver_ is already null.
  void TearDown() override {
    if (receiver_) receiver_->kill();
  }

  testkit::TempDir folder_;
  std::unique_ptr<testkit::Process> receiver_;
};

TEST_F(EmailReceiverTest, AMessageArrivesWholeToEveryRecipientOverTlsEitherWay) {
  for (const std::string mode : {"smtps", "starttls"}) {
    // Both rounds use one folder and read the same names, so files left by the smtps round could
    // let the starttls round pass without any mail. On the first round nothing is there, which
    // remove_all accepts.
    std::filesystem::remove_all(folder_.path() / "1.eml");
    std::filesystem::remove_all(folder_.path() / "1.envelope");
    const int port = start(mode);
    ASSERT_GT(port, 0) << mode;
    out_.str("");
    settings_.channels = {{"SMTP_SERVER", "127.0.0.1:" + std::to_string(port)},
                          {"SMTP_SSL", mode == "smtps" ? "true" : "false"},
                          {"SMTP_EMAIL", "sender@example.com"},
                          {"SMTP_PASSWORD", "s3cret-pw"},
                          {"SMTP_EMAIL_TO", "a@example.com；b@example.org"}};
    EXPECT_TRUE(sendThrough("email", "【Morvane】京东开卡", "第一行\n第二行")) << mode << "\n" << printed();
    // The envelope holds the sender, then one recipient per line; the full-width "；" in
    // SMTP_EMAIL_TO must have split the two.
    EXPECT_EQ(fileText(folder_.path() / "1.envelope"), "sender@example.com\na@example.com\nb@example.org\n")
        << mode << "\n"
        << receiver_->output();
    const sandbox::MailText mail = sandbox::readMail(fileText(folder_.path() / "1.eml"));
    EXPECT_EQ(mail.subject, "【Morvane】京东开卡") << mode;
    EXPECT_EQ(mail.body, "第一行\n第二行") << mode;
    EXPECT_EQ(printed().find("s3cret-pw"), std::string::npos);
    // Each mode gets a server process of its own, so this one ends before start() replaces it.
    receiver_->kill();
    receiver_.reset();
  }
}

}  // namespace
}  // namespace morvane::push
