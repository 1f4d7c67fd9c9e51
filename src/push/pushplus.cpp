/*
 * Sends one message to PushPlus as a JSON POST and judges it by the "code" in the answer, not by
 * the HTTP status alone. Settings and address are checked first; each failure prints its reason
 * and returns a Delivery that is not sent.
 */
#include "push/channel_kit.h"
#include "push/channels.h"
#include "push/json_body.h"
#include "push/push_services.h"
#include "text/json.h"

namespace morvane::push {

Delivery pushplus_bot(const PushContext& context, const std::string& title, const std::string& content) {
  console::Console& out = context.console;
  out.print("\n");
  if (context.settings.PUSH_PLUS_TOKEN.empty()) {
    out.print("PUSHPLUS服务的token未设置!!\n取消推送");
    return false;
  }
  out.print("PUSHPLUS服务启动");
  // The token travels in the body, so the address is checked before the request is built.
  if (const auto refusal = plainAddressRefusal(context.services.pushplus, "MORVANE_PUSHPLUS_URL")) {
    out.print(*refusal);
    out.print("推送失败！");
    return false;
  }
  net::HttpRequest request;
  request.method = net::Method::Post;
  request.url = context.services.pushplus + "/send";
  request.headers = {{"Content-Type", "application/json"}};
  nlohmann::ordered_json body;
  body["token"] = context.settings.PUSH_PLUS_TOKEN;
  body["title"] = title;
  body["content"] = content;
  request.body = spacedJson(body);
  const net::HttpResult result = context.http.send(request);
  // No response means the transport failed, so there is no status or answer for refused() to
  // judge.
  if (!result.response) {
    out.print(result.error);
    sayWhyItFailed(context, "PushPlus", failureReason(result, "msg"));
    return false;
  }
  const auto answer = text::parseJson(result.response->body);
  // Stays null both when the body is not JSON and when it lacks "code"; the two share one branch.
  const text::Json* code = answer ? text::memberAt(*answer, {"code"}) : nullptr;
  const Delivery failed = refused(result.response->status, answer);
  if (code == nullptr) {
    out.print("PUSHPLUS 的应答中没有 code");
    sayWhyItFailed(context, "PushPlus", failureReason(result, "msg"));
    return failed;
  }
  // Only a JSON number equal to 200 counts; the string "200" is a failure.
  const bool sent = code->is_number() && *code == 200;
  out.print(sent ? "推送成功！" : "推送失败！");
  if (!sent) sayWhyItFailed(context, "PushPlus", failureReason(result, "msg") + "，code " + code->dump());
  return sent ? Delivery(true) : failed;
}

}  // namespace morvane::push
