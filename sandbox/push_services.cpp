#include "sandbox/push_services.h"

namespace morvane::sandbox {

SandboxPushServices::SandboxPushServices(const ServerCertificate& certificate) : server_(certificate) {
  const auto answer = [](const std::string* text) {
    return [text](const httplib::Request&, httplib::Response& response) {
      response.set_content(*text, "application/json");
    };
  };
  server_.post("/bot.*/sendMessage", answer(&telegramAnswer));
  server_.post("/send", answer(&pushplusAnswer));
  server_.post("/cgi-bin/gettoken", answer(&tokenAnswer));
  server_.post("/cgi-bin/message/send", answer(&wecomAnswer));
  server_.get(R"(/[\s\S]*)", answer(&barkAnswer));  // Bark: key, title and content in the path
  server_.start();
}

std::map<std::string, std::string> SandboxPushServices::environment() const {
  const std::string base = server_.baseUrl();
  return {{"MORVANE_TELEGRAM_URL", base},
          {"MORVANE_PUSHPLUS_URL", base},
          {"MORVANE_BARK_URL", base},
          {"MORVANE_WECOM_URL", base}};
}

}  // namespace morvane::sandbox
