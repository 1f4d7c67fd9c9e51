/*
 * Checks the Chronocat channel, which turns one push into a separate request for each peer in
 * CHRONOCAT_QQ. The constructor sets the address and token, each test adds its own peers, and the
 * requests, return value and console text are then checked.
 */
#include <gtest/gtest.h>

#include <httplib.h>

#include "push/channel.h"
#include "testkit/push_fixture.h"

namespace morvane::push {
namespace {

class ChronocatTest : public testkit::PushFixture {
 protected:
  ChronocatTest() {
    settings_.channels = {{"CHRONOCAT_URL", pushes_.chronocatUrl()}, {"CHRONOCAT_TOKEN", "chronotoken"}};
  }
};

// One message to each user and group named, the token in a header.
TEST_F(ChronocatTest, EachPeerNamedGetsTheText) {
  settings_.channels["CHRONOCAT_QQ"] = "user_id=10001;group_id=20002";
  EXPECT_TRUE(sendThrough("chronocat", "T", "C"));
  const auto requests = pushes_.tap().requests();
  ASSERT_EQ(requests.size(), 2u);
  for (const auto& request : requests) {
    EXPECT_EQ(request.path, "/chronocat/api/message/send");
    EXPECT_EQ(request.header("Authorization"), "Bearer chronotoken");
  }
  // user_id becomes chatType 1 and group_id chatType 2, sent in the order the setting names them.
  EXPECT_EQ(requests[0].body, R"({"peer": {"chatType": 1, "peerUin": "10001"}, )"
                              R"("elements": [{"elementType": 1, "textElement": {"content": "T\n\nC"}}]})");
  EXPECT_EQ(requests[1].body, R"({"peer": {"chatType": 2, "peerUin": "20002"}, )"
                              R"("elements": [{"elementType": 1, "textElement": {"content": "T\n\nC"}}]})");
  EXPECT_EQ(printed(), "\n\nChronocat服务启动\n推送成功！\n");
  expectNoSecretPrinted();
  EXPECT_EQ(printed().find("chronotoken"), std::string::npos);
}

TEST_F(ChronocatTest, BadSettingsAndAFailedPeerAreSaid) {
  // A bare number, with neither user_id= nor group_id=, fails the send before any request leaves.
  settings_.channels["CHRONOCAT_QQ"] = "10001";
  EXPECT_FALSE(sendThrough("chronocat", "T", "C"));
  EXPECT_TRUE(pushes_.tap().requests().empty());
  out_.str("");
  settings_.channels["CHRONOCAT_QQ"] = "user_id=10001;group_id=20002";
  // Only the group's message meets the fault, since its body alone holds 20002; one failed peer is
  // enough to make the whole send return false.
  pushes_.tap().setFault(testkit::Fault::ServerError, [](const httplib::Request& request) {
    return request.body.find("20002") != std::string::npos;
  });
  EXPECT_FALSE(sendThrough("chronocat", "T", "C"));
  EXPECT_NE(printed().find("Chronocat：发往群 20002 失败："), std::string::npos) << printed();
  EXPECT_TRUE(printed().ends_with("推送失败！\n")) << printed();
}

}  // namespace
}  // namespace morvane::push
