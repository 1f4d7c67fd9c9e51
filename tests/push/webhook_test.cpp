#include <gtest/gtest.h>

#include "push/channel.h"
#include "testkit/push_fixture.h"

namespace morvane::push {
namespace {

class WebhookTest : public testkit::PushFixture {};

// The title and content are put in where "$title" and "$content" stand,
// escaped for the place: JSON strings, form values, address parts; a
// "$title" inside the content stays as it is.
TEST_F(WebhookTest, TitleAndContentArePutInEscapedForTheirPlace) {
  struct Case {
    std::string method, contentType, body, headers, urlTail;
    std::string sentMethod, query, sentType, sentBody;
    std::string note;  // a line between the start and the outcome
  };
  const std::string form = "application/x-www-form-urlencoded";
  const Case cases[] = {
      {"", "", "", "", "?token=hooktoken", "POST", "token=hooktoken", "application/json",
       R"({"title":"T \"q\"","content":"C\n京 $title"})", ""},
      {"post", form, "msg=$content&t=$title&cost=$5", "", "", "POST", "", form,
       "msg=C%0A%E4%BA%AC+%24title&t=T+%22q%22&cost=$5", ""},
      {"GET", "", "", "", "?title=$title&text=$content", "GET", "title=T%20%22q%22&text=C%0A%E4%BA%AC%20%24title", "",
       "", ""},
      {"PUT", "text/plain; charset=utf-8", "$title: $content", "Authorization: Bearer hooktoken\n\nX-Source: morvane",
       "", "PUT", "", "text/plain; charset=utf-8", "T \"q\": C\n京 $title", ""},
      // The type that is sent decides the escaping, wherever it was set.
      {"", "", "", "Content-Type: " + form, "", "POST", "", form, "title=T+%22q%22&content=C%0A%E4%BA%AC+%24title", ""},
      {"", "application/json", "t=$title", "content-type: " + form, "", "POST", "", form, "t=T+%22q%22", ""},
      // A body is never sent with GET, and that is said.
      {"GET", "", "{\"t\":\"$title\"}", "", "", "GET", "", "", "",
       "WEBHOOK_METHOD 为 GET，WEBHOOK_BODY 不会发送\nWEBHOOK_URL 中没有 $title 或 $content：推送不带报告的内容\n"},
      // The panel's "key: value" lines become the fields of the type: in
      // their order, a value that reads as JSON taken as JSON (read before
      // the report is put in), a value running on over the lines that name
      // no key.
      {"", "", "title: $title\ncontent: $content\npriority: 5\nextra: {\"by\": \"$title\"}", "", "", "POST", "",
       "application/json", R"({"title":"T \"q\"","content":"C\n京 $title","priority":5,"extra":{"by":"T \"q\""}})", ""},
      {"", form, "\ntitle : $title\ncontent: first\n  second\nflag: true\n", "", "", "POST", "", form,
       "title=T+%22q%22&content=first%0A++second&flag=true", ""},
      // Labelled JSON, a body that is none goes as the text it is.
      {"", "application/json", "$title -- $content", "", "", "POST", "", "text/plain; charset=utf-8",
       "T \"q\" -- C\n京 $title", "WEBHOOK_BODY 不是 JSON，也不是“键: 值”的行，按 text/plain 发送\n"},
      // Without $title or $content the push carries none of the report: said, and sent.
      {"", "", "{\"event\": \"done\"}", "", "", "POST", "", "application/json", R"({"event": "done"})",
       "WEBHOOK_URL 与 WEBHOOK_BODY 中都没有 $title 或 $content：推送不带报告的内容\n"},
  };
  for (const Case& c : cases) {
    out_.str("");
    pushes_.tap().clearRequests();
    settings_.channels["WEBHOOK_URL"] = pushes_.webhookUrl() + c.urlTail;
    settings_.channels["WEBHOOK_METHOD"] = c.method;
    settings_.channels["WEBHOOK_CONTENT_TYPE"] = c.contentType;
    settings_.channels["WEBHOOK_BODY"] = c.body;
    settings_.channels["WEBHOOK_HEADERS"] = c.headers;
    EXPECT_TRUE(sendThrough("webhook", "T \"q\"", "C\n京 $title")) << c.sentMethod;
    const testkit::RecordedRequest request = only();
    EXPECT_EQ(request.method, c.sentMethod);
    EXPECT_EQ(request.path, "/webhook/report");
    EXPECT_EQ(request.rawQuery, c.query);
    EXPECT_EQ(request.header("Content-Type"), c.sentType);
    EXPECT_EQ(request.body, c.sentBody);
    if (c.headers.starts_with("Authorization")) {
      EXPECT_EQ(request.header("Authorization"), "Bearer hooktoken");
      EXPECT_EQ(request.header("X-Source"), "morvane");
    }
    EXPECT_EQ(printed(), "\n\nWebhook服务启动\n" + c.note + "推送成功！\n");
    expectNoSecretPrinted();
  }
}

TEST_F(WebhookTest, BadSettingsAndRefusalsAreSaid) {
  configureEveryChannel();
  settings_.channels["WEBHOOK_METHOD"] = "DELETE";
  EXPECT_FALSE(sendThrough("webhook", "T", "C"));
  settings_.channels["WEBHOOK_METHOD"] = "";
  settings_.channels["WEBHOOK_HEADERS"] = "Authorization: Bearer hooktoken\nno colon here";
  EXPECT_FALSE(sendThrough("webhook", "T", "C"));
  EXPECT_TRUE(pushes_.tap().requests().empty());
  settings_.channels["WEBHOOK_HEADERS"] = "";
  pushes_.tap().setFault(testkit::Fault::ServerError, [](const httplib::Request&) { return true; });
  EXPECT_FALSE(sendThrough("webhook", "T", "C"));
  EXPECT_EQ(
      printed(),
      "\n\nWebhook服务启动\nWEBHOOK_METHOD 应为 GET、POST 或 PUT\n推送失败！\n"
      "\n\nWebhook服务启动\nWEBHOOK_HEADERS 每行应为“名称: 值”\n推送失败！\n"
      "\n\nWebhook服务启动\nWebhook：服务暂时不可用（HTTP 503），2 秒后重试一次\n推送失败！Webhook 应答 HTTP 503\n");
  expectNoSecretPrinted();
}

// A header setting with a line break (or any control character) would add
// header lines of its own: it is refused by its name, without its value,
// and nothing is sent.
TEST_F(WebhookTest, AHeaderSettingWithAControlCharacterIsRefusedByName) {
  struct Case {
    std::string name, value;
  };
  const Case cases[] = {
      {"WEBHOOK_HEADERS", "X-Key: k3y\x0bX-Injected: 1"},
      {"WEBHOOK_CONTENT_TYPE", "application/json\x01k3y"},
  };
  for (const Case& c : cases) {
    settings_.channels = {{"WEBHOOK_URL", pushes_.webhookUrl()}, {c.name, c.value}};
    out_.str("");
    pushes_.tap().clearRequests();
    EXPECT_FALSE(sendThrough("webhook", "T", "C")) << c.name;
    EXPECT_TRUE(pushes_.tap().requests().empty()) << c.name;
    EXPECT_EQ(printed(), "\n\nWebhook服务启动\n" + c.name + " 含有换行等控制字符，不能放入请求头\n推送失败！\n");
  }
}

}  // namespace
}  // namespace morvane::push
