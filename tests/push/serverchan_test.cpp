#include <gtest/gtest.h>

#include "push/channel.h"
#include "push/channel_table.h"
#include "push/service_addresses.h"
#include "testkit/push_fixture.h"

namespace morvane::push {
namespace {

class ServerChanTest : public testkit::PushFixture {};

// A Turbo key goes to sctapi; a key of ServerChan³ (sctp<uid>t…) to its own
// host, which the loopback world serves under /send/.
TEST_F(ServerChanTest, EachKindOfKeySendsItsWire) {
  struct Case {
    std::string key, path;
  };
  const Case cases[] = {
      {"sctkey1", "/sctkey1.send"},
      {"sctp42tsctkey", "/send/sctp42tsctkey.send"},
  };
  for (const Case& c : cases) {
    out_.str("");
    pushes_.tap().clearRequests();
    settings_.channels["PUSH_KEY"] = c.key;
    EXPECT_TRUE(sendThrough("serverchan", "T", "C\n京")) << c.path;
    const testkit::RecordedRequest request = only();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, c.path);
    EXPECT_EQ(request.rawQuery, "");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.body, R"({"title": "T", "desp": "C\n\n\u4eac"})");
    EXPECT_EQ(printed(), "\n\nServerChan服务启动\n推送成功！\n");
    expectNoSecretPrinted();
  }
}

TEST_F(ServerChanTest, ARefusalIsSaid) {
  settings_.channels["PUSH_KEY"] = "sctkey";
  pushes_.serverchanAnswer = R"({"code":40001,"message":"bad sctkey"})";
  EXPECT_FALSE(sendThrough("serverchan", "T", "C"));
  EXPECT_EQ(printed(), "\n\nServerChan服务启动\n推送失败！ServerChan 的 code 为 40001\n");
}

TEST(ServerChanUrlTest, TheKeyNamesItsHost) {
  const ServiceBase real = ServiceAddresses().of(channelNamed("serverchan")->service);
  EXPECT_EQ(serverChanUrl(real, "SCT1abc"), "https://sctapi.ftqq.com/SCT1abc.send");
  EXPECT_EQ(serverChanUrl(real, "sctp123tabc"), "https://123.push.ft07.com/send/sctp123tabc.send");
  for (const char* notOwn : {"sctpt1", "sctp12", "sctpxtabc"}) {
    EXPECT_EQ(serverChanUrl(real, notOwn), std::string("https://sctapi.ftqq.com/") + notOwn + ".send");
  }
}

}  // namespace
}  // namespace morvane::push
