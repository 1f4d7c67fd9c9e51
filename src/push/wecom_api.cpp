/*
 * Sends WeCom application messages in two requests: one trades the corp id and secret for an
 * access token, the next posts the message with that token in its address. send_text and
 * send_mpnews only build the JSON body and hand it to sendMessage, which does both requests.
 * Failures come back as nullopt with the reason in the error argument, while refusal_ keeps how
 * the service judged the last message posted.
 */
#include "push/wecom_api.h"

#include "push/channel_kit.h"
#include "push/json_body.h"
#include "text/json.h"
#include "text/markup.h"
#include "text/percent.h"

namespace morvane::push {
namespace {

// The answer read as JSON, if there is one and it is.
std::optional<text::Json> answerOf(const net::HttpResult& result) {
  return result.response ? text::parseJson(result.response->body) : std::nullopt;
}

// The text member `name` of a JSON answer.
std::optional<std::string> textMember(const net::HttpResult& result, const std::optional<text::Json>& answer,
                                      const char* name, std::string& error) {
  // A transport failure is reported in its own words; only an answer that arrived can be said to
  // lack the member. On success error is left untouched.
  if (!result.response) {
    error = result.error;
    return std::nullopt;
  }
  auto member = answer ? text::textMember(*answer, name) : std::nullopt;
  if (!member) error = std::string("企业微信的应答中没有 ") + name;
  return member;
}

// The search resumes after the inserted text, so a replacement containing the searched text is not
// replaced again. An empty search text would match at every position and never end, so callers
// must rule it out.
std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

}  // namespace

ServiceBase wecomBase(const PushContext& context) {
  // A user's own origin wins over the channel's service, and carries its setting name along for
  // messages about the address.
  if (!context.values["QYWX_ORIGIN"].empty()) return {context.values["QYWX_ORIGIN"], "QYWX_ORIGIN"};
  return context.service;
}

WeCom::WeCom(std::string corpid, std::string corpsecret, std::string agentid, net::HttpClient& http,
             std::string baseUrl)
    : CORPID(std::move(corpid)),
      CORPSECRET(std::move(corpsecret)),
      AGENTID(std::move(agentid)),
      http_(http),
      baseUrl_(std::move(baseUrl)) {}

// Nothing is cached: each message sent asks for a new token first.
std::optional<std::string> WeCom::get_access_token(std::string& error) {
  net::HttpRequest request;
  request.method = net::Method::Post;
  request.url = baseUrl_ + "/cgi-bin/gettoken?" + text::queryString({{"corpid", CORPID}, {"corpsecret", CORPSECRET}});
  const net::HttpResult result = http_.send(request);
  return textMember(result, answerOf(result), "access_token", error);
}

// A returned text is the answer's errmsg, whatever its errcode, so having a value does not mean
// the message was accepted.
std::optional<std::string> WeCom::sendMessage(const std::string& body, std::string& error) {
  const auto token = get_access_token(error);
  if (!token) return std::nullopt;
  net::HttpRequest request;
  request.method = net::Method::Post;
  request.url = baseUrl_ + "/cgi-bin/message/send?access_token=" + *token;
  request.body = body;
  // The server's message is printed; should it echo the token or the
  // secret, they do not go along.
  const net::HttpResult sent = http_.send(request);
  const auto answer = answerOf(sent);
  // Set before errmsg is looked for, so the verdict is there even when the answer lacks that
  // member. Without a response it is a plain failure.
  refusal_ = sent.response ? refused(*sent.response, answer, "errcode", {45009}) : Delivery(false);
  auto result = textMember(sent, answer, "errmsg", error);
  if (result) {
    for (const std::string& secret : {*token, CORPSECRET}) {
      // The empty check keeps replaceAll's precondition when no secret is configured.
      if (!secret.empty()) *result = replaceAll(*result, secret, "***");
    }
  }
  return result;
}

std::optional<std::string> WeCom::send_text(const std::string& message, const std::string& touser, std::string& error) {
  nlohmann::ordered_json body;
  body["touser"] = touser;
  body["msgtype"] = "text";
  body["agentid"] = AGENTID;
  body["text"] = {{"content", message}};
  body["safe"] = "0";
  return sendMessage(spacedJson(body), error);
}

std::optional<std::string> WeCom::send_mpnews(const std::string& title, const std::string& message,
                                              const std::string& media_id, const std::string& touser,
                                              std::string& error) {
  nlohmann::ordered_json article;
  article["title"] = title;
  article["thumb_media_id"] = media_id;
  article["author"] = "Author";
  article["content_source_url"] = "";
  // HTML: the report's text shows as written, never as markup.
  article["content"] = text::htmlText(message);
  article["digest"] = message;
  nlohmann::ordered_json body;
  body["touser"] = touser;
  body["msgtype"] = "mpnews";
  body["agentid"] = AGENTID;
  // The service gets a list, here always of one article.
  body["mpnews"] = {{"articles", nlohmann::ordered_json::array({article})}};
  return sendMessage(spacedJson(body), error);
}

}  // namespace morvane::push
