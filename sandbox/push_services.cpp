#include "sandbox/push_services.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "text/base64.h"
#include "text/percent.h"

namespace morvane::sandbox {
namespace {

using Json = nlohmann::json;

constexpr std::size_t kTelegramLimit = 4096;
constexpr std::size_t kWeComTextLimit = 2048;
constexpr std::size_t kBotTextLimit = 20000;  // DingTalk and Feishu
constexpr std::size_t kNtfyLimit = 4096;

// Characters as Telegram counts them: UTF-16 code units.
std::size_t utf16Units(const std::string& text) {
  std::size_t units = 0;
  for (const char byte : text) {
    const auto value = static_cast<unsigned char>(byte);
    if ((value & 0xC0) != 0x80) ++units;  // a character starts here
    if (value >= 0xF0) ++units;           // beyond the BMP: two units
  }
  return units;
}

std::size_t bytesOf(const std::string& text) { return text.size(); }

// Telegram and a plain WeCom message carry "title\n\ntext" as one text.
SeenPush splitMessage(const char* channel, const std::string& message) {
  const auto gap = message.find("\n\n");
  if (gap == std::string::npos) return {channel, message, ""};
  return {channel, message.substr(0, gap), message.substr(gap + 2)};
}

std::string textAt(const Json& json, const Json::json_pointer& pointer) {
  return json.contains(pointer) && json[pointer].is_string() ? json[pointer].get<std::string>() : "";
}

SeenPush seenWeCom(const std::string& body) {
  const Json message = Json::parse(body, nullptr, false);
  if (message.is_discarded()) return {"企业微信", "(unreadable message)", ""};
  if (textAt(message, "/msgtype"_json_pointer) == "mpnews") {
    return {"企业微信", textAt(message, "/mpnews/articles/0/title"_json_pointer),
            textAt(message, "/mpnews/articles/0/digest"_json_pointer)};
  }
  return splitMessage("企业微信", textAt(message, "/text/content"_json_pointer));
}

// Bark: /KEY/TITLE/CONTENT as sent, the content query-encoded ("+" for a
// blank); the key stays unseen.
SeenPush seenBark(const std::string& target) {
  const auto afterKey = target.find('/', 1);
  if (afterKey == std::string::npos) return {"Bark", "", ""};
  const std::string rest = target.substr(afterKey + 1);
  const auto slash = rest.find('/');
  std::string content = slash == std::string::npos ? "" : rest.substr(slash + 1);
  std::replace(content.begin(), content.end(), '+', ' ');
  return {"Bark", text::percentDecodeUtf8(rest.substr(0, slash)), text::percentDecodeUtf8(content)};
}

// A value of a form body ("a=1&b=2"), "+" read as a blank.
std::string formValue(const std::string& body, std::string_view name) {
  std::string_view rest = body;
  while (!rest.empty()) {
    const std::size_t end = rest.find('&');
    const std::string_view pair = rest.substr(0, end);
    const std::size_t equals = pair.find('=');
    if (pair.substr(0, equals) == name && equals != std::string_view::npos) {
      std::string value(pair.substr(equals + 1));
      std::replace(value.begin(), value.end(), '+', ' ');
      return text::percentDecodeUtf8(value);
    }
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return "";
}

// An ntfy Title: as sent, or the text of one "=?UTF-8?B?…?=" word.
std::string headerTitle(const std::string& value) {
  constexpr std::string_view kStart = "=?UTF-8?B?";
  if (!value.starts_with(kStart) || !value.ends_with("?=")) return value;
  const auto decoded = text::decodeBase64(value.substr(kStart.size(), value.size() - kStart.size() - 2));
  return decoded.value_or(value);
}

// A webhook's body, read as JSON "title" and "content" when it is such;
// otherwise shown whole.
SeenPush seenWebhook(const httplib::Request& request) {
  const Json body = Json::parse(request.body, nullptr, false);
  if (!body.is_discarded() && body.is_object()) {
    return {"Webhook", textAt(body, "/title"_json_pointer), textAt(body, "/content"_json_pointer)};
  }
  if (!request.body.empty()) return {"Webhook", "", request.body};
  return {"Webhook", request.get_param_value("title"), request.get_param_value("content")};
}

void refuse(httplib::Response& response, int status, const char* answer) {
  response.status = status;
  response.set_content(answer, "application/json");
}

}  // namespace

SandboxPushServices::SandboxPushServices(const ServerCertificate& certificate)
    : server_(certificate), mail_(SmtpMode::ImplicitTls, certificate) {
  mail_.setListener([this](const SeenMail& mail) {
    const MailText text = readMail(mail.data);
    tell({"邮件", text.subject, text.body});
  });
  const auto answer = [](const std::string* text) {
    return [text](const httplib::Request&, httplib::Response& response) {
      response.set_content(*text, "application/json");
    };
  };
  const auto seen = [this, answer](const std::string* text, auto read) {
    return [this, read, reply = answer(text)](const httplib::Request& request, httplib::Response& response) {
      tell(read(request));
      reply(request, response);
    };
  };
  // A bot whose JSON body carries "title\n\ntext" at one place: past its
  // limit (in its measure) the refusal, else the answer.
  const auto textBot = [this, answer](const char* channel, const Json::json_pointer& at,
                                      std::size_t (*measure)(const std::string&), std::size_t limit,
                                      const char* refusal, int refusalStatus, const std::string* reply) {
    return [this, channel, at, measure, limit, refusal, refusalStatus, reply = answer(reply)](
               const httplib::Request& request, httplib::Response& response) {
      const Json body = Json::parse(request.body, nullptr, false);
      const std::string text = body.is_discarded() ? "" : textAt(body, at);
      if (measure(text) > limit) return refuse(response, refusalStatus, refusal);
      tell(splitMessage(channel, text));
      reply(request, response);
    };
  };
  // Telegram refuses a message past 4,096 characters (UTF-16 units), WeCom
  // cuts a text message at 2,048 bytes (refused here, so that a cut shows),
  // DingTalk and Feishu refuse one past 20,000 bytes; an address past 8 KB
  // is refused by the server itself (414).
  server_.post("/bot.*/sendMessage",
               textBot("Telegram", "/text"_json_pointer, utf16Units, kTelegramLimit,
                       R"({"ok":false,"error_code":400,"description":"Bad Request: message is too long"})", 400,
                       &telegramAnswer));
  server_.post(
      "/send", seen(&pushplusAnswer, [](const httplib::Request& request) {
        const Json body = Json::parse(request.body, nullptr, false);
        if (body.is_discarded()) return SeenPush{"PushPlus", "(unreadable message)", ""};
        return SeenPush{"PushPlus", textAt(body, "/title"_json_pointer), textAt(body, "/content"_json_pointer)};
      }));
  server_.post("/cgi-bin/gettoken", answer(&tokenAnswer));
  server_.post("/cgi-bin/message/send", [this, answer](const httplib::Request& request, httplib::Response& response) {
    const Json body = Json::parse(request.body, nullptr, false);
    if (!body.is_discarded() && textAt(body, "/text/content"_json_pointer).size() > kWeComTextLimit) {
      response.set_content(R"({"errcode":45002,"errmsg":"content size out of limit"})", "application/json");
      return;
    }
    tell(seenWeCom(request.body));
    answer (&wecomAnswer)(request, response);
  });
  // ServerChan: /KEY.send, or /send/KEY.send for a key of its own host.
  server_.post(R"(/(send/)?[^/]+\.send)", seen(&serverchanAnswer, [](const httplib::Request& request) {
                 const Json body = Json::parse(request.body, nullptr, false);
                 if (body.is_discarded()) return SeenPush{"ServerChan", "(unreadable message)", ""};
                 return SeenPush{"ServerChan", textAt(body, "/title"_json_pointer), textAt(body, "/desp"_json_pointer)};
               }));
  server_.post("/cgi-bin/webhook/send",
               textBot("企业微信机器人", "/text/content"_json_pointer, bytesOf, kWeComTextLimit,
                       R"({"errcode":45002,"errmsg":"content size out of limit"})", 200, &wecomBotAnswer));
  server_.post("/robot/send", textBot("钉钉机器人", "/text/content"_json_pointer, bytesOf, kBotTextLimit,
                                      R"({"errcode":460101,"errmsg":"message too long"})", 200, &dingtalkAnswer));
  server_.post("/open-apis/bot/v2/hook/[^/]+",
               textBot("飞书机器人", "/content/text"_json_pointer, bytesOf, kBotTextLimit,
                       R"({"code":9499,"msg":"request body too large"})", 200, &feishuAnswer));
  // ntfy at /ntfy/TOPIC: past 4,096 bytes a message would become an
  // attachment, which this server (like one without attachments) refuses.
  server_.post("/ntfy/[^/]+", [this, answer](const httplib::Request& request, httplib::Response& response) {
    if (request.body.size() > kNtfyLimit) {
      return refuse(response, 413, R"({"code":41301,"http":413,"error":"limit reached: message too large"})");
    }
    tell({"ntfy", headerTitle(request.get_header_value("Title")), request.body});
    answer (&ntfyAnswer)(request, response);
  });
  server_.post("/gotify/message", seen(&gotifyAnswer, [](const httplib::Request& request) {
                 const Json body = Json::parse(request.body, nullptr, false);
                 if (body.is_discarded()) return SeenPush{"Gotify", "(unreadable message)", ""};
                 return SeenPush{"Gotify", textAt(body, "/title"_json_pointer), textAt(body, "/message"_json_pointer)};
               }));
  server_.postLongForm("/message/push", seen(&pushdeerAnswer, [](const httplib::Request& request) {
                         return SeenPush{"PushDeer", formValue(request.body, "text"), formValue(request.body, "desp")};
                       }));
  server_.post("/api/send/message", seen(&wxpusherAnswer, [](const httplib::Request& request) {
                 const Json body = Json::parse(request.body, nullptr, false);
                 return splitMessage("WxPusher", body.is_discarded() ? "" : textAt(body, "/content"_json_pointer));
               }));
  server_.post("/webhook/[^/]*", seen(&webhookAnswer, seenWebhook));
  server_.put("/webhook/[^/]*", seen(&webhookAnswer, seenWebhook));
  server_.get("/webhook/[^/]*", seen(&webhookAnswer, seenWebhook));
  server_.get(R"(/[\s\S]*)",
              seen(&barkAnswer, [](const httplib::Request& request) { return seenBark(request.target); }));
  server_.start();
}

std::map<std::string, std::string> SandboxPushServices::environment() const {
  const std::string base = server_.baseUrl();
  return {{"MORVANE_TELEGRAM_URL", base}, {"MORVANE_PUSHPLUS_URL", base},       {"MORVANE_BARK_URL", base},
          {"MORVANE_WECOM_URL", base},    {"MORVANE_SERVERCHAN_URL", base},     {"MORVANE_DINGTALK_URL", base},
          {"MORVANE_FEISHU_URL", base},   {"MORVANE_NTFY_URL", base + "/ntfy"}, {"MORVANE_PUSHDEER_URL", base},
          {"MORVANE_WXPUSHER_URL", base}};
}

void SandboxPushServices::setListener(std::function<void(const SeenPush&)> listener) {
  std::lock_guard lock(mutex_);
  listener_ = std::move(listener);
}

void SandboxPushServices::tell(const SeenPush& push) {
  std::lock_guard lock(mutex_);
  if (listener_) listener_(push);
}

}  // namespace morvane::sandbox
