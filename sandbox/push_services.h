// The four push services on one loopback HTTPS server, recording every
// request, with answers that may be changed before requests are made.
#pragma once

#include <map>
#include <string>

#include "sandbox/https_server.h"

namespace morvane::sandbox {

class SandboxPushServices {
 public:
  explicit SandboxPushServices(const ServerCertificate& certificate = throwawayAuthority().trusted);

  HttpsServer& server() { return server_; }
  // MORVANE_*_URL for all four services.
  std::map<std::string, std::string> environment() const;

  std::string telegramAnswer = R"({"ok":true,"result":{"message_id":7}})";
  std::string pushplusAnswer = R"({"code":200,"msg":"请求成功","data":"x"})";
  std::string barkAnswer = R"({"code":200,"message":"success"})";
  std::string tokenAnswer = R"({"errcode":0,"errmsg":"ok","access_token":"tok123","expires_in":7200})";
  std::string wecomAnswer = R"({"errcode":0,"errmsg":"ok"})";

 private:
  HttpsServer server_;
};

}  // namespace morvane::sandbox
