#include <gtest/gtest.h>

#include "push/channel.h"
#include "testkit/push_fixture.h"

namespace morvane::push {
namespace {

class WxPusherTest : public testkit::PushFixture {};

TEST_F(WxPusherTest, SendsToTheUsersAndTopicsNamed) {
  configureEveryChannel();
  settings_.channels["WXPUSHER_APP_TOKEN"] = "AT_wxtoken";
  settings_.channels["WXPUSHER_UIDS"] = "UID_a; UID_b;";
  settings_.channels["WXPUSHER_TOPIC_IDS"] = "123;456";
  EXPECT_TRUE(sendThrough("wxpusher", "【Morvane】京东开卡入会汇总报告与明细", "C\n京"));
  const testkit::RecordedRequest request = only();
  EXPECT_EQ(request.path, "/api/send/message");
  EXPECT_EQ(request.header("Content-Type"), "application/json");
  // The summary is the title's first 20 characters.
  EXPECT_EQ(
      request.body,
      R"({"appToken": "AT_wxtoken", "content": "\u3010Morvane\u3011\u4eac\u4e1c\u5f00\u5361\u5165\u4f1a\u6c47\u603b\u62a5\u544a\u4e0e\u660e\u7ec6\n\nC\n\u4eac", )"
      R"("summary": "\u3010Morvane\u3011\u4eac\u4e1c\u5f00\u5361\u5165\u4f1a\u6c47\u603b\u62a5\u544a\u4e0e", "contentType": 1, )"
      R"("uids": ["UID_a", "UID_b"], "topicIds": [123, 456]})");
  EXPECT_EQ(printed(), "\n\nWxPusher服务启动\n推送成功！\n");
  expectNoSecretPrinted();
}

TEST_F(WxPusherTest, MissingReceiversBadTopicsAndRefusalsAreSaid) {
  configureEveryChannel();
  settings_.channels["WXPUSHER_UIDS"] = " ; ";
  EXPECT_FALSE(sendThrough("wxpusher", "T", "C"));
  settings_.channels["WXPUSHER_TOPIC_IDS"] = "12;abc";
  EXPECT_FALSE(sendThrough("wxpusher", "T", "C"));
  EXPECT_TRUE(pushes_.tap().requests().empty());
  settings_.channels["WXPUSHER_TOPIC_IDS"] = "12";
  pushes_.wxpusherAnswer = R"({"code":1001,"msg":"appToken不正确","success":false})";
  EXPECT_FALSE(sendThrough("wxpusher", "T", "C"));
  EXPECT_EQ(printed(),
            "\n\nWxPusher 的 WXPUSHER_UIDS 与 WXPUSHER_TOPIC_IDS 未设置!!\n取消推送\n"
            "\n\nWxPusher服务启动\nWXPUSHER_TOPIC_IDS 应为以 ; 分隔的正整数\n推送失败！\n"
            "\n\nWxPusher服务启动\n推送失败！WxPusher 的 code 为 1001\n");
  expectNoSecretPrinted();
}

// The simple push: one request to the SPTs named (one as spt, several as
// sptList), winning over the app token where both are set; more than the
// service takes in one is refused by name.
TEST_F(WxPusherTest, TheSimplePushGoesToTheSptsNamed) {
  struct Case {
    std::string spts, appToken, member, note;
  };
  const Case cases[] = {
      {"SPT_a", "", R"("spt": "SPT_a")", ""},
      {"SPT_a, SPT_b,", "AT_wxtoken", R"("sptList": ["SPT_a", "SPT_b"])",
       "已设置 WXPUSHER_SPT_LIST：按极简推送发送，WXPUSHER_APP_TOKEN 与其接收者本次未用\n"},
  };
  for (const Case& c : cases) {
    out_.str("");
    pushes_.tap().clearRequests();
    settings_.channels = {
        {"WXPUSHER_SPT_LIST", c.spts}, {"WXPUSHER_APP_TOKEN", c.appToken}, {"WXPUSHER_UIDS", "UID_a"}};
    notifyMode_ = notifyMode(settings_);
    ASSERT_EQ(notifyMode_, std::vector<std::string>{"wxpusher"});
    EXPECT_TRUE(sendThrough("wxpusher", "T", "C"));
    const testkit::RecordedRequest request = only();
    EXPECT_EQ(request.path, "/api/send/message/simple-push");
    EXPECT_EQ(request.body, R"({"content": "T\n\nC", "summary": "T", "contentType": 1, )" + c.member + "}");
    EXPECT_EQ(printed(), "\n\nWxPusher服务启动\n" + c.note + "推送成功！\n");
  }
  out_.str("");
  pushes_.tap().clearRequests();
  settings_.channels = {{"WXPUSHER_SPT_LIST", "1,2,3,4,5,6,7,8,9,10,11"}};
  EXPECT_FALSE(sendThrough("wxpusher", "T", "C"));
  EXPECT_TRUE(pushes_.tap().requests().empty());
  EXPECT_EQ(printed(), "\n\nWxPusher服务启动\nWXPUSHER_SPT_LIST 最多 10 个 SPT，以 , 分隔\n推送失败！\n");
}

}  // namespace
}  // namespace morvane::push
