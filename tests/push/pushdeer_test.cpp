#include <gtest/gtest.h>

#include "push/channel.h"
#include "testkit/push_fixture.h"

namespace morvane::push {
namespace {

class PushDeerTest : public testkit::PushFixture {
 protected:
  PushDeerTest() { settings_.channels["DEER_KEY"] = "PDUdeerkey"; }
};

TEST_F(PushDeerTest, ItSendsAFormWithTheTitleAsTextAndTheReportAsMarkdown) {
  EXPECT_TRUE(sendThrough("pushdeer", "京东", "C\n京"));
  const testkit::RecordedRequest request = only();
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.path, "/message/push");
  EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(request.body, "pushkey=PDUdeerkey&text=%E4%BA%AC%E4%B8%9C&desp=C%0A%0A%E4%BA%AC&type=markdown");
  EXPECT_EQ(printed(), "\n\nPushDeer服务启动\n推送成功！\n");
  expectNoSecretPrinted();
}

TEST_F(PushDeerTest, AWholeAddressNamesTheServerAsPanelsKeepIt) {
  settings_.channels["DEER_URL"] = services_.baseUrl() + "/message/push";
  replaceService("MORVANE_PUSHDEER_URL", "https://unused.invalid");
  EXPECT_TRUE(sendThrough("pushdeer", "T", "C"));
  EXPECT_EQ(only().path, "/message/push");
}

TEST_F(PushDeerTest, ARefusalIsSaid) {
  pushes_.pushdeerAnswer = R"({"code":80501,"error":"key not found"})";
  EXPECT_FALSE(sendThrough("pushdeer", "T", "C"));
  EXPECT_EQ(printed(), "\n\nPushDeer服务启动\n推送失败！PushDeer 的 code 为 80501\n");
  expectNoSecretPrinted();
}

}  // namespace
}  // namespace morvane::push
