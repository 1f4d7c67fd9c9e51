// The push channels. Each sends one title and text, reports its outcome on
// the console and returns it (whether the service accepted it, or said that
// messages came too fast), never prints or stores a token, key or secret,
// and never stops the run. Main thread.
#pragma once

#include <string>

#include "console/clock.h"
#include "console/console.h"
#include "net/http_client.h"
#include "net/mail_client.h"
#include "push/delivery.h"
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
  console::Clock& clock;  // dates signatures and mails; dispatch waits on it
  net::MailClient& mail;
};

Delivery telegram_bot(const PushContext& context, const std::string& title, const std::string& content);
Delivery pushplus_bot(const PushContext& context, const std::string& title, const std::string& content);
Delivery bark_push(const PushContext& context, const std::string& title, const std::string& content);
Delivery wecom_app(const PushContext& context, const std::string& title, const std::string& content);
Delivery serverchan(const PushContext& context, const std::string& title, const std::string& content);
Delivery wecom_bot(const PushContext& context, const std::string& title, const std::string& content);
Delivery dingtalk_bot(const PushContext& context, const std::string& title, const std::string& content);
Delivery feishu_bot(const PushContext& context, const std::string& title, const std::string& content);
Delivery ntfy(const PushContext& context, const std::string& title, const std::string& content);
Delivery gotify(const PushContext& context, const std::string& title, const std::string& content);
Delivery pushdeer(const PushContext& context, const std::string& title, const std::string& content);
Delivery wxpusher(const PushContext& context, const std::string& title, const std::string& content);
Delivery webhook(const PushContext& context, const std::string& title, const std::string& content);
Delivery email(const PushContext& context, const std::string& title, const std::string& content);

// What the limits of some channels are measured on, built here as the
// channel builds it: Bark's address (before the transport encodes what may
// not stand in one), the webhook's address, and the signed bots' bodies.
std::string barkAddress(const PushContext& context, const std::string& title, const std::string& content);
std::string webhookAddress(const settings::ChannelSettings& channels, const std::string& title,
                           const std::string& content);
// How often the content stands in the webhook's address ("$content").
std::size_t webhookAddressCopies(const settings::ChannelSettings& channels);
std::string dingtalkBody(const std::string& title, const std::string& content);
std::string feishuBody(const PushContext& context, const std::string& title, const std::string& content);

}  // namespace morvane::push
