/*
 * Checks the ServerChan and WeCom bot channels on the wire: the fixture tests fill
 * settings_.channels, send through the named channel, then compare the recorded request or the
 * console text exactly. The answers held in pushes_ can be replaced to play a refusal. The last
 * test needs no fixture, since it only builds addresses.
 */
#include <gtest/gtest.h>

#include "push/channel.h"
#include "push/channel_table.h"
#include "push/service_addresses.h"
#include "testkit/push_fixture.h"

namespace morvane::push {
namespace {

class BotsTest : public testkit::PushFixture {};

TEST_F(BotsTest, ServerChanAndTheWeComBotSendTheirWire) {
  struct Case {
    const char* channel;  // in notify_mode
    std::string serverChanKey, botKey;
    std::string path, query, body, started;
  };
  const Case cases[] = {
      {"serverchan", "sctkey1", "", "/sctkey1.send", "", R"({"title": "T", "desp": "C\n\u4eac"})",
       "ServerChan服务启动"},
      {"serverchan", "sctp42tsctkey", "", "/send/sctp42tsctkey.send", "", R"({"title": "T", "desp": "C\n\u4eac"})",
       "ServerChan服务启动"},
      {"wecom_bot", "", "botkey", "/cgi-bin/webhook/send", "key=botkey",
       R"({"msgtype": "text", "text": {"content": "T\n\nC\n\u4eac"}})", "企业微信机器人服务启动"},
  };
  for (const Case& c : cases) {
    // Output and requests would carry over from the previous case, and the output is compared
    // whole below.
    out_.str("");
    pushes_.tap().clearRequests();
    settings_.channels["PUSH_KEY"] = c.serverChanKey;
    settings_.channels["QYWX_KEY"] = c.botKey;
    EXPECT_TRUE(sendThrough(c.channel, "T", "C\n京")) << c.path;
    const testkit::RecordedRequest request = only();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, c.path);
    EXPECT_EQ(request.rawQuery, c.query);
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.body, c.body);
    EXPECT_EQ(printed(), "\n\n" + c.started + "\n推送成功！\n");
    expectNoSecretPrinted();
  }
}

TEST_F(BotsTest, RefusalsAreSaid) {
  settings_.channels["PUSH_KEY"] = "sctkey";
  settings_.channels["QYWX_KEY"] = "botkey";
  pushes_.serverchanAnswer = R"({"code":40001,"message":"bad sctkey"})";
  // An answer without errcode counts as a refusal, even with HTTP 200.
  pushes_.wecomBotAnswer = R"({"errmsg":"no code"})";
  EXPECT_FALSE(sendThrough("serverchan", "T", "C"));
  EXPECT_FALSE(sendThrough("wecom_bot", "T", "C"));
  EXPECT_EQ(printed(),
            "\n\nServerChan服务启动\n推送失败！ServerChan 的 code 为 40001\n"
            "\n\n企业微信机器人服务启动\n企业微信机器人 的应答中没有 errcode（HTTP 200）\n推送失败！\n");
}

TEST(ServerChanUrlTest, TheKeyNamesItsHost) {
  const ServiceBase real = ServiceAddresses().of(channelNamed("serverchan")->service);
  EXPECT_EQ(serverChanUrl(real, "SCT1abc"), "https://sctapi.ftqq.com/SCT1abc.send");
  EXPECT_EQ(serverChanUrl(real, "sctp123tabc"), "https://123.push.ft07.com/send/sctp123tabc.send");
  // With no digits, no t after them, or a letter in their place, a key falls back to the common
  // host.
  for (const char* notOwn : {"sctpt1", "sctp12", "sctpxtabc"}) {
    EXPECT_EQ(serverChanUrl(real, notOwn), std::string("https://sctapi.ftqq.com/") + notOwn + ".send");
  }
}

}  // namespace
}  // namespace morvane::push
