// ServerChan and the WeCom group bot: one POST each, the answer's code read.
#include "push/channels.h"
#include "push/json_body.h"
#include "push/push_services.h"
#include "text/json.h"
#include "text/percent.h"

namespace morvane::push {
namespace {

// Sends and reads the answer's number `member`: true when it is `success`.
// A failure prints its reason; the request's key is in its address only,
// never in a line.
bool sendAndCheck(const PushContext& context, const net::HttpRequest& request, const char* service, const char* member,
                  long long success) {
  console::Console& out = context.console;
  const net::HttpResult result = context.http.send(request);
  if (!result.response) {
    out.print(result.error);
    out.print("推送失败！");
    return false;
  }
  const auto answer = text::parseJson(result.response->body);
  const text::Json* code = answer ? text::memberAt(*answer, {member}) : nullptr;
  if (code == nullptr) {
    out.print(std::string(service) + " 的应答中没有 " + member + "（HTTP " + std::to_string(result.response->status) +
              "）");
    out.print("推送失败！");
    return false;
  }
  const bool sent = code->is_number_integer() && code->get<long long>() == success;
  out.print(sent ? "推送成功！" : "推送失败！" + std::string(service) + " 的 " + member + " 为 " + code->dump());
  return sent;
}

}  // namespace

bool serverchan(const PushContext& context, const std::string& title, const std::string& content) {
  console::Console& out = context.console;
  out.print("\n");
  const std::string& key = context.settings.channels.PUSH_KEY;
  if (key.empty()) {
    out.print("ServerChan 的 PUSH_KEY 未设置!!\n取消推送");
    return false;
  }
  out.print("ServerChan服务启动");
  const std::string url = serverChanUrl(context.services, key);
  if (const auto refusal = plainAddressRefusal(url, "MORVANE_SERVERCHAN_URL")) {
    out.print(*refusal);
    out.print("推送失败！");
    return false;
  }
  net::HttpRequest request;
  request.method = net::Method::Post;
  request.url = url;
  request.headers = {{"Content-Type", "application/json"}};
  nlohmann::ordered_json body;
  body["title"] = title;
  body["desp"] = content;
  request.body = spacedJson(body);
  return sendAndCheck(context, request, "ServerChan", "code", 0);
}

bool wecom_bot(const PushContext& context, const std::string& title, const std::string& content) {
  console::Console& out = context.console;
  out.print("\n");
  const std::string& key = context.settings.channels.QYWX_KEY;
  if (key.empty()) {
    out.print("企业微信机器人的 QYWX_KEY 未设置!!\n取消推送");
    return false;
  }
  out.print("企业微信机器人服务启动");
  const ServiceBase base = wecomBase(context.settings, context.services);
  if (const auto refusal = plainAddressRefusal(base.url, base.setting)) {
    out.print(*refusal);
    out.print("推送失败！");
    return false;
  }
  net::HttpRequest request;
  request.method = net::Method::Post;
  request.url = base.url + "/cgi-bin/webhook/send?" + text::queryString({{"key", key}});
  request.headers = {{"Content-Type", "application/json"}};
  nlohmann::ordered_json body;
  body["msgtype"] = "text";
  body["text"] = {{"content", title + "\n\n" + content}};
  request.body = spacedJson(body);
  return sendAndCheck(context, request, "企业微信机器人", "errcode", 0);
}

}  // namespace morvane::push
