#include "push/wecom_api.h"

#include <gtest/gtest.h>

#include "push/channel.h"
#include "testkit/push_fixture.h"

namespace morvane::push {
namespace {

class WeComTest : public testkit::PushFixture {};

TEST_F(WeComTest, WeComTakesFourOrFiveParts) {
  for (const char* setting : {"corp,corpsecret,@all", "corp,corpsecret,@all,1000002,media,extra"}) {
    out_.str("");
    settings_.channels["QYWX_AM"] = setting;
    sendThrough("wecom_app", "T", "C");
    EXPECT_EQ(printed(), "QYWX_AM 设置错误！！\n取消推送\n") << setting;
  }
  settings_.channels["QYWX_AM"].clear();
  out_.str("");
  sendThrough("wecom_app", "T", "C");
  EXPECT_EQ(printed(), "QYWX_AM 并未设置！！\n取消推送\n");
  EXPECT_TRUE(pushes_.tap().requests().empty());
}

TEST_F(WeComTest, WeComSendsTextWithAFreshToken) {
  for (const char* setting : {"corp,corpsecret,@all,1000002", "corp,corpsecret,@all,1000002,"}) {
    pushes_.tap().clearRequests();
    out_.str("");
    settings_.channels["QYWX_AM"] = setting;
    sendThrough("wecom_app", "标题", "内容");
    const auto requests = pushes_.tap().requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].path, "/cgi-bin/gettoken");
    EXPECT_EQ(requests[0].rawQuery, "corpid=corp&corpsecret=corpsecret");
    EXPECT_EQ(requests[1].path, "/cgi-bin/message/send");
    EXPECT_EQ(requests[1].rawQuery, "access_token=tok123");
    EXPECT_EQ(requests[1].header("Content-Type"), "");
    EXPECT_EQ(
        requests[1].body,
        R"({"touser": "@all", "msgtype": "text", "agentid": "1000002", "text": {"content": "\u6807\u9898\n\n\u5185\u5bb9"}, "safe": "0"})");
    EXPECT_EQ(printed(), "推送成功！\n");
    expectNoSecretPrinted();
  }
}

// The article's content is HTML: the report's text shows as written (a
// nickname "<b>x</b>" as typed), each line on its own.
TEST_F(WeComTest, WeComSendsAnArticleWhenGivenAMediaId) {
  settings_.channels["QYWX_AM"] = "corp,corpsecret,@all,1000002,media9";
  sendThrough("wecom_app", "T", "a <b>x</b> &\nb");
  const auto requests = pushes_.tap().requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[1].body,
            R"({"touser": "@all", "msgtype": "mpnews", "agentid": "1000002", "mpnews": {"articles": [{"title": "T", )"
            R"("thumb_media_id": "media9", "author": "Author", "content_source_url": "", )"
            R"("content": "a &lt;b&gt;x&lt;/b&gt; &amp;<br/>b", "digest": "a <b>x</b> &\nb"}]}})");
}

TEST_F(WeComTest, QywxOriginReplacesTheApiAndAPlainOneIsRefusedByName) {
  settings_.channels["QYWX_AM"] = "corp,corpsecret,@all,1000002";
  settings_.channels["QYWX_ORIGIN"] = services_.baseUrl();
  replaceService("MORVANE_WECOM_URL", "https://127.0.0.1:1");  // would fail if used
  sendThrough("wecom_app", "T", "C");
  EXPECT_EQ(pushes_.tap().requests().size(), 2u);
  EXPECT_EQ(printed(), "推送成功！\n");

  out_.str("");
  pushes_.tap().clearRequests();
  settings_.channels["QYWX_ORIGIN"] = "http://wecom.example";
  sendThrough("wecom_app", "T", "C");
  EXPECT_EQ(printed().find("wecom.example"), std::string::npos);
  EXPECT_NE(printed().find("QYWX_ORIGIN 不是 https:// 地址"), std::string::npos) << printed();
  EXPECT_TRUE(pushes_.tap().requests().empty());
}

TEST_F(WeComTest, WeComReportsTheServersRefusal) {
  settings_.channels["QYWX_AM"] = "corp,corpsecret,@all,1000002";
  wecomAnswer_ = R"({"errcode":60020,"errmsg":"not allow to access from your ip"})";
  sendThrough("wecom_app", "T", "C");
  EXPECT_EQ(printed(),
            "推送失败！错误信息如下：\n not allow to access from your ip\n企业微信应用 推送失败：not allow to access "
            "from your ip\n");
  out_.str("");
  tokenAnswer_ = R"({"errcode":40001,"errmsg":"invalid credential"})";
  sendThrough("wecom_app", "T", "C");
  EXPECT_EQ(printed(), "企业微信的应答中没有 access_token\n企业微信应用 推送失败：企业微信的应答中没有 access_token\n");
  expectNoSecretPrinted();
}

}  // namespace
}  // namespace morvane::push
