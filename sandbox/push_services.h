// The push services on one loopback HTTPS server, recording every
// request, with answers that may be changed before requests are made. Each
// push that arrives can be shown as what a reader would see: channel, title
// and text, never the token or key it carried. Each service holds its
// clients to the limits it publishes, with the answer it gives past them:
// the size of a message, and its rate (rate_limit.h), kept by a clock that
// tests replace with the one their program runs by.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "sandbox/https_server.h"
#include "sandbox/rate_limit.h"
#include "sandbox/smtp_server.h"

namespace morvane::sandbox {

struct SeenPush {
  std::string channel;  // "Telegram", "PushPlus", "Bark", "企业微信", "ServerChan", "企业微信机器人", …
  std::string title;
  std::string text;
};

class SandboxPushServices {
 public:
  explicit SandboxPushServices(const ServerCertificate& certificate = throwawayAuthority().trusted);

  HttpsServer& server() { return server_; }
  // MORVANE_*_URL for every service that has one.
  std::map<std::string, std::string> environment() const;
  // The addresses of the services that have none but the user's: Gotify's
  // server and a webhook ($title and $content in its query).
  std::string gotifyUrl() const { return server_.baseUrl() + "/gotify"; }
  std::string webhookUrl() const { return server_.baseUrl() + "/webhook/report"; }
  // The QQ bots and the NAS that people run themselves, here.
  std::string gobotUrl() const { return server_.baseUrl() + "/onebot/send_private_msg"; }
  std::string chronocatUrl() const { return server_.baseUrl() + "/chronocat"; }
  std::string synologyChatUrl() const {
    return server_.baseUrl() + "/synology/webapi/entry.cgi?api=SYNO.Chat.External&method=incoming&version=2&token=";
  }
  // The mail server (TLS from the start): SMTP_SERVER, with any SMTP_EMAIL
  // and SmtpServer::kPassword.
  std::string smtpServer() const { return mail_.hostPort(); }
  // The made-up values of every channel's settings that the sandbox
  // accepts, by key, the four of [main] included: its own servers'
  // addresses, the mail server's password, made-up tokens. A key the
  // sandbox needs no value for is left out.
  std::map<std::string, std::string, std::less<>> madeUpValues() const;
  // A whole MorvaneConfig.ini for a run against this sandbox: [main] with
  // every key in the file's order (the accounts' `cookies`, the run
  // settings of a demo, the made-up values), then a section for every
  // channel that has one ("[serverchan]" … "[smtp]", in the channel
  // table's order), so that every channel is set.
  std::string settingsFile(const std::string& cookies) const;
  SmtpServer& mail() { return mail_; }
  // Called on the server's thread for every push message that arrives.
  void setListener(std::function<void(const SeenPush&)> listener);
  // The clock the rates are kept by: the steady clock unless set.
  void setClock(std::function<std::chrono::steady_clock::time_point()> now);

  std::string telegramAnswer = R"({"ok":true,"result":{"message_id":7}})";
  std::string pushplusAnswer = R"({"code":200,"msg":"请求成功","data":"x"})";
  std::string barkAnswer = R"({"code":200,"message":"success"})";
  std::string tokenAnswer = R"({"errcode":0,"errmsg":"ok","access_token":"tok123","expires_in":7200})";
  std::string wecomAnswer = R"({"errcode":0,"errmsg":"ok"})";
  std::string serverchanAnswer = R"({"code":0,"message":"","data":{"pushid":"1"}})";
  std::string wecomBotAnswer = R"({"errcode":0,"errmsg":"ok"})";
  std::string dingtalkAnswer = R"({"errcode":0,"errmsg":"ok"})";
  std::string feishuAnswer = R"({"code":0,"data":{},"msg":"success"})";
  std::string ntfyAnswer = R"({"id":"sbx1","event":"message"})";
  std::string gotifyAnswer = R"({"id":1,"appid":1})";
  std::string pushdeerAnswer = R"({"code":0,"content":{"result":["ok"]}})";
  std::string wxpusherAnswer = R"({"code":1000,"msg":"处理成功","success":true})";
  std::string webhookAnswer = R"({"ok":true})";
  std::string gobotAnswer = R"({"status":"ok","retcode":0,"data":{"message_id":1}})";
  std::string qmsgAnswer = R"({"success":true,"reason":"操作成功","code":0,"info":{}})";
  std::string chronocatAnswer = R"({"msgId":"1"})";
  std::string pushmeAnswer = "success";
  std::string synologyAnswer = R"({"success":true})";
  std::string weplusAnswer = R"({"code":200,"msg":"请求成功","data":"1"})";
  std::string aibotkAnswer = R"({"code":0,"msg":"success"})";
  std::string openilinkAnswer = R"({"ok":true})";
  std::string igotAnswer = R"({"ret":0,"data":{"id":"1"},"errMsg":""})";

 private:
  void tell(const SeenPush& push);
  // True when the message may pass `limit` now; else the answer says why.
  bool withinRate(RateLimit& limit, httplib::Response& response, int status, const std::string& refusal);
  std::chrono::steady_clock::time_point now();

  std::mutex mutex_;
  std::function<void(const SeenPush&)> listener_;                 // guarded by mutex_
  std::function<std::chrono::steady_clock::time_point()> clock_;  // guarded by mutex_
  // The rates the services publish.
  RateLimit telegramRate_ = RateLimit::window(1, std::chrono::seconds(1));  // to one chat
  RateLimit pushplusRate_ = RateLimit::window(5, std::chrono::minutes(1));
  RateLimit wecomRate_ = RateLimit::window(30, std::chrono::minutes(1));     // to one member
  RateLimit serverchanRate_ = RateLimit::window(5, std::chrono::hours(24));  // a free key
  RateLimit wecomBotRate_ = RateLimit::window(20, std::chrono::minutes(1));
  RateLimit dingtalkRate_ = RateLimit::window(20, std::chrono::minutes(1), std::chrono::minutes(10));
  RateLimit feishuSecondRate_ = RateLimit::window(5, std::chrono::seconds(1));
  RateLimit feishuMinuteRate_ = RateLimit::window(100, std::chrono::minutes(1));
  RateLimit ntfyRate_ = RateLimit::bucket(60, std::chrono::seconds(5));
  RateLimit pushdeerRate_ = RateLimit::window(60, std::chrono::minutes(1));
  RateLimit wxpusherRate_ = RateLimit::window(2, std::chrono::seconds(1));
  HttpsServer server_;
  SmtpServer mail_;
};

}  // namespace morvane::sandbox
