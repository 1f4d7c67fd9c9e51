#include "sandbox/push_services.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "text/percent.h"

namespace morvane::sandbox {
namespace {

using Json = nlohmann::json;

constexpr std::size_t kTelegramLimit = 4096;
constexpr std::size_t kWeComTextLimit = 2048;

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

}  // namespace

SandboxPushServices::SandboxPushServices(const ServerCertificate& certificate) : server_(certificate) {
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
  // Telegram refuses a message past 4,096 characters (UTF-16 units), WeCom
  // cuts a text message at 2,048 bytes (refused here, so that a cut shows);
  // an address past 8 KB is refused by the server itself (414).
  server_.post("/bot.*/sendMessage", [this, answer](const httplib::Request& request, httplib::Response& response) {
    const Json body = Json::parse(request.body, nullptr, false);
    const std::string text = body.is_discarded() ? "" : textAt(body, "/text"_json_pointer);
    if (utf16Units(text) > kTelegramLimit) {
      response.status = 400;
      response.set_content(R"({"ok":false,"error_code":400,"description":"Bad Request: message is too long"})",
                           "application/json");
      return;
    }
    tell(splitMessage("Telegram", text));
    answer (&telegramAnswer)(request, response);
  });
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
  server_.post("/cgi-bin/webhook/send", [this, answer](const httplib::Request& request, httplib::Response& response) {
    const Json body = Json::parse(request.body, nullptr, false);
    const std::string text = body.is_discarded() ? "" : textAt(body, "/text/content"_json_pointer);
    if (text.size() > kWeComTextLimit) {
      response.set_content(R"({"errcode":45002,"errmsg":"content size out of limit"})", "application/json");
      return;
    }
    tell(splitMessage("企业微信机器人", text));
    answer (&wecomBotAnswer)(request, response);
  });
  server_.get(R"(/[\s\S]*)",
              seen(&barkAnswer, [](const httplib::Request& request) { return seenBark(request.target); }));
  server_.start();
}

std::map<std::string, std::string> SandboxPushServices::environment() const {
  const std::string base = server_.baseUrl();
  return {{"MORVANE_TELEGRAM_URL", base},
          {"MORVANE_PUSHPLUS_URL", base},
          {"MORVANE_BARK_URL", base},
          {"MORVANE_WECOM_URL", base},
          {"MORVANE_SERVERCHAN_URL", base}};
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
