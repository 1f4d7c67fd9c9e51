// The push channels. Each sends one title and text, reports its outcome on
// the console (and returns whether the service accepted it), never prints or stores a token, key or secret, and never
// stops the run. Main thread.
#pragma once

#include <string>

#include "console/clock.h"
#include "console/console.h"
#include "net/http_client.h"
#include "net/mail_client.h"
#include "push/push_services.h"
#include "settings/settings.h"

namespace morvane::push {

// What a channel needs: its settings (tokens and keys), the services'
// addresses, the transports, the console for its outcome and the clock that
// dates a signature or a mail.
struct PushContext {
  const settings::Settings& settings;
  const PushServices& services;
  net::HttpClient& http;
  console::Console& console;
  const console::Clock& clock;
  net::MailClient& mail;
};

bool telegram_bot(const PushContext& context, const std::string& title, const std::string& content);
bool pushplus_bot(const PushContext& context, const std::string& title, const std::string& content);
bool bark_push(const PushContext& context, const std::string& title, const std::string& content);
bool wecom_app(const PushContext& context, const std::string& title, const std::string& content);
bool serverchan(const PushContext& context, const std::string& title, const std::string& content);
bool wecom_bot(const PushContext& context, const std::string& title, const std::string& content);
bool dingtalk_bot(const PushContext& context, const std::string& title, const std::string& content);
bool feishu_bot(const PushContext& context, const std::string& title, const std::string& content);
bool ntfy(const PushContext& context, const std::string& title, const std::string& content);
bool gotify(const PushContext& context, const std::string& title, const std::string& content);
bool pushdeer(const PushContext& context, const std::string& title, const std::string& content);
bool wxpusher(const PushContext& context, const std::string& title, const std::string& content);
bool webhook(const PushContext& context, const std::string& title, const std::string& content);
bool email(const PushContext& context, const std::string& title, const std::string& content);

}  // namespace morvane::push
