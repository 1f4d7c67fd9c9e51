// The Enterprise WeChat (WeCom) application-message client: a fresh access
// token for every message (none is kept), then a text message or an article
// card. The secret and the token travel only in request addresses and are
// never printed. Failures come back as nullopt with `error` set.
#pragma once

#include <optional>
#include <string>

#include "net/http_client.h"
#include "push/channel.h"

namespace morvane::push {

// The WeCom API, for the application and the group bot alike.
inline constexpr Service kWecomApi = {"https://qyapi.weixin.qq.com", "MORVANE_WECOM_URL"};

// The WeCom API's base for the application and the group bot: a panel's
// QYWX_ORIGIN wins over the channel's service.
ServiceBase wecomBase(const PushContext& context);

class WeCom {
 public:
  WeCom(std::string corpid, std::string corpsecret, std::string agentid, net::HttpClient& http, std::string baseUrl);

  std::optional<std::string> get_access_token(std::string& error);
  // The answer's errmsg.
  std::optional<std::string> send_text(const std::string& message, const std::string& touser, std::string& error);
  std::optional<std::string> send_mpnews(const std::string& title, const std::string& message,
                                         const std::string& media_id, const std::string& touser, std::string& error);
  // The last message's answer said that messages came too fast (errcode
  // 45009, or HTTP 429): that refusal; otherwise a plain failure.
  const Delivery& refusal() const { return refusal_; }

 private:
  std::optional<std::string> sendMessage(const std::string& body, std::string& error);

  const std::string CORPID;
  const std::string CORPSECRET;
  const std::string AGENTID;
  net::HttpClient& http_;
  const std::string baseUrl_;
  Delivery refusal_;
};

}  // namespace morvane::push
