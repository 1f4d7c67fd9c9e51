#include "sandbox/push_services.h"

#include "push/channel_table.h"
#include "settings/keys.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <map>
#include <string_view>
#include <vector>

#include "text/base64.h"
#include "text/percent.h"

namespace morvane::sandbox {
namespace {

// The token the loopback OneBot bot takes.
constexpr const char* kGoBotToken = "demo-onebot-token";

using Json = nlohmann::json;

// The limits are inclusive: exactly this much is taken, one more is refused. What is counted
// differs: UTF-16 units of the text for Telegram, bytes of the text for WeCom and ServerChan,
// bytes of the whole body for the others.
constexpr std::size_t kTelegramLimit = 4096;
constexpr std::size_t kWeComTextLimit = 2048;
constexpr std::size_t kBotBodyLimit = 20000;  // DingTalk and Feishu: 20 KB of body
constexpr std::size_t kServerChanLimit = std::size_t{32} * 1024;
constexpr std::size_t kNtfyLimit = 4096;

// Characters as Telegram counts them: UTF-16 code units.
std::size_t utf16Units(const std::string& text) {
  // For "a€😀" the lead bytes give 1 + 1 + 1, and the 0xF0 that opens the emoji adds one more: 4
  // units from 8 bytes. Continuation bytes (10xxxxxx) count nothing. This relies on valid UTF-8.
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
  // Only the first blank line divides: "Sale\n\nA\n\nB" becomes the title "Sale" and the text
  // "A\n\nB". A message without one is all title.
  const auto gap = message.find("\n\n");
  if (gap == std::string::npos) return {channel, message, ""};
  return {channel, message.substr(0, gap), message.substr(gap + 2)};
}

// Markdown as a reader sees it: escapes read, "&nbsp;" a blank, and a
// paragraph's break (two line breaks) one line break.
std::string readMarkdown(std::string_view markdown) {
  std::string shown;
  for (std::size_t at = 0; at < markdown.size(); ++at) {
    const char c = markdown[at];
    if (c == '\\' && at + 1 < markdown.size() && std::ispunct(static_cast<unsigned char>(markdown[at + 1]))) {
      shown += markdown[++at];
    } else if (markdown.substr(at, 6) == "&nbsp;") {
      shown += ' ';
      at += 5;
    } else if (c == '\n' && at + 1 < markdown.size() && markdown[at + 1] == '\n') {
      shown += '\n';
      ++at;
    } else {
      shown += c;
    }
  }
  return shown;
}

// HTML text as a reader sees it: entities read, "<br/>" a line break.
std::string readHtml(std::string_view html) {
  static const std::map<std::string_view, std::string_view> kEntities = {
      {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"<br/>", "\n"}};
  std::string shown;
  for (std::size_t at = 0; at < html.size();) {
    bool read = false;
    for (const auto& [written, meant] : kEntities) {
      if (html.substr(at, written.size()) != written) continue;
      shown += meant;
      at += written.size();
      read = true;
      break;
    }
    if (!read) shown += html[at++];
  }
  return shown;
}

// A missing path or a value that is no string reads as "". contains() has to come first, because
// reading a missing path from a const Json is an error.
std::string textAt(const Json& json, const Json::json_pointer& pointer) {
  return json.contains(pointer) && json[pointer].is_string() ? json[pointer].get<std::string>() : "";
}

// An mpnews message is shown by the title and digest of its first article; every other type is
// read as a plain text message.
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
  // The parts are separated before they are decoded, so a "%2F" inside a title does not count as a
  // slash. "/KEY/Hi/a+b" gives the title "Hi" and the content "a b"; further slashes stay in the
  // content. '+' is replaced before decoding, which lets a "%2B" come out as a real plus.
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
  // Pairs are cut at '&' before decoding, so in "text=a%26b&desp=x" the text keeps its ampersand
  // and reads "a&b". The first pair with the name wins; a name without '=' is passed over, and a
  // missing name gives the same "" as an empty value.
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
  // The marker is 10 characters and the closing "?=" is 2: "=?UTF-8?B?SGk=?=" has 16, so the 4
  // between them, "SGk=", decode to "Hi". A word that is not valid Base64 is shown as it was sent.
  constexpr std::string_view kStart = "=?UTF-8?B?";
  if (!value.starts_with(kStart) || !value.ends_with("?=")) return value;
  const auto decoded = text::decodeBase64(value.substr(kStart.size(), value.size() - kStart.size() - 2));
  return decoded.value_or(value);
}

// A webhook's body, read as JSON "title" and "content" when it is such;
// otherwise shown whole.
SeenPush seenWebhook(const httplib::Request& request) {
  // An empty body does not parse either and falls through to the query parameters, which is how a
  // GET webhook carries its title and content. JSON that is no object, such as a list, is shown
  // whole as text.
  const Json body = Json::parse(request.body, nullptr, false);
  if (!body.is_discarded() && body.is_object()) {
    return {"Webhook", textAt(body, "/title"_json_pointer), textAt(body, "/content"_json_pointer)};
  }
  if (!request.body.empty()) return {"Webhook", "", request.body};
  return {"Webhook", request.get_param_value("title"), request.get_param_value("content")};
}

// The answer is in the refusing service's own JSON form. Several services refuse with status 200,
// so there a client learns of the failure only from the body.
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
  // A service that takes what it is sent while within `rate` (if any).
  const auto seen = [this, answer](const std::string* text, auto read, RateLimit* rate = nullptr, int status = 200,
                                   const char* tooFast = "") {
    return [this, read, reply = answer(text), rate, status, tooFast](const httplib::Request& request,
                                                                     httplib::Response& response) {
      if (rate != nullptr && !withinRate(*rate, response, status, tooFast)) return;
      tell(read(request));
      reply(request, response);
    };
  };
  // A bot whose JSON body carries "title\n\ntext" at one place: past its
  // rate or its limit (on the text in its measure, or on the whole body)
  // the refusal, else the answer.
  struct Bot {
    const char* channel;
    Json::json_pointer at;
    std::size_t (*measure)(const httplib::Request&, const std::string& text);
    std::size_t limit;
    const char* refusal;
    int refusalStatus;
    std::vector<RateLimit*> rates;
    int tooFastStatus;
    const char* tooFast;
    const std::string* reply;
  };
  const auto textBot = [this, answer](const Bot& bot) {
    return [this, bot, reply = answer(bot.reply)](const httplib::Request& request, httplib::Response& response) {
      for (RateLimit* rate : bot.rates) {
        if (!withinRate(*rate, response, bot.tooFastStatus, bot.tooFast)) return;
      }
      const Json body = Json::parse(request.body, nullptr, false);
      const std::string text = body.is_discarded() ? "" : textAt(body, bot.at);
      if (bot.measure(request, text) > bot.limit) return refuse(response, bot.refusalStatus, bot.refusal);
      tell(splitMessage(bot.channel, text));
      reply(request, response);
    };
  };
  const auto units = [](const httplib::Request&, const std::string& text) { return utf16Units(text); };
  const auto textBytes = [](const httplib::Request&, const std::string& text) { return bytesOf(text); };
  const auto bodyBytes = [](const httplib::Request& request, const std::string&) { return request.body.size(); };
  // Telegram refuses a message past 4,096 characters (UTF-16 units) and
  // more than one a second to a chat; WeCom cuts a text message at 2,048
  // bytes (refused here, so that a cut shows); DingTalk and Feishu refuse a
  // body past 20 KB; an address past 8 KB is refused by the server itself
  // (414).
  server_.post(
      "/bot.*/sendMessage",
      [this, telegram = textBot({"Telegram",
                                 "/text"_json_pointer,
                                 units,
                                 kTelegramLimit,
                                 R"({"ok":false,"error_code":400,"description":"Bad Request: message is too long"})",
                                 400,
                                 {},
                                 200,
                                 "",
                                 &telegramAnswer})](const httplib::Request& request, httplib::Response& response) {
        if (!telegramRate_.admit(now())) {
          const long long wait = std::max(telegramRate_.secondsUntilFree(now()), 1LL);
          Json refusal = {{"ok", false},
                          {"error_code", 429},
                          {"description", "Too Many Requests: retry after " + std::to_string(wait)},
                          {"parameters", {{"retry_after", wait}}}};
          return refuse(response, 429, refusal.dump().c_str());
        }
        telegram(request, response);
      });
  server_.post(
      "/send",
      seen(
          &pushplusAnswer,
          [](const httplib::Request& request) {
            const Json body = Json::parse(request.body, nullptr, false);
            if (body.is_discarded()) return SeenPush{"PushPlus", "(unreadable message)", ""};
            return SeenPush{"PushPlus", textAt(body, "/title"_json_pointer), textAt(body, "/content"_json_pointer)};
          },
          &pushplusRate_, 200, R"({"code":900,"msg":"用户账号使用受限","data":null})"));
  server_.post("/cgi-bin/gettoken", answer(&tokenAnswer));
  server_.post("/cgi-bin/message/send", [this, answer](const httplib::Request& request, httplib::Response& response) {
    if (!withinRate(wecomRate_, response, 200, R"({"errcode":45009,"errmsg":"api freq out of limit"})")) return;
    const Json body = Json::parse(request.body, nullptr, false);
    if (!body.is_discarded() && textAt(body, "/text/content"_json_pointer).size() > kWeComTextLimit) {
      response.set_content(R"({"errcode":45002,"errmsg":"content size out of limit"})", "application/json");
      return;
    }
    tell(seenWeCom(request.body));
    answer (&wecomAnswer)(request, response);
  });
  // ServerChan: /KEY.send, or /send/KEY.send for a key of its own host; a
  // free key sends 5 messages a day, of up to 32 KB.
  server_.post(R"(/(send/)?[^/]+\.send)", [this, answer](const httplib::Request& request, httplib::Response& response) {
    if (!withinRate(serverchanRate_, response, 200, R"({"code":40001,"message":"超过当天的发送次数限制"})")) return;
    const Json body = Json::parse(request.body, nullptr, false);
    if (!body.is_discarded() && textAt(body, "/desp"_json_pointer).size() > kServerChanLimit) {
      return refuse(response, 200, R"({"code":40002,"message":"消息内容过长"})");
    }
    tell(body.is_discarded() ? SeenPush{"ServerChan", "(unreadable message)", ""}
                             : SeenPush{"ServerChan", textAt(body, "/title"_json_pointer),
                                        readMarkdown(textAt(body, "/desp"_json_pointer))});
    answer (&serverchanAnswer)(request, response);
  });
  server_.post("/cgi-bin/webhook/send", textBot({"企业微信机器人",
                                                 "/text/content"_json_pointer,
                                                 textBytes,
                                                 kWeComTextLimit,
                                                 R"({"errcode":45002,"errmsg":"content size out of limit"})",
                                                 200,
                                                 {&wecomBotRate_},
                                                 200,
                                                 R"({"errcode":45009,"errmsg":"api freq out of limit"})",
                                                 &wecomBotAnswer}));
  server_.post("/robot/send", textBot({"钉钉机器人",
                                       "/text/content"_json_pointer,
                                       bodyBytes,
                                       kBotBodyLimit,
                                       R"({"errcode":460101,"errmsg":"message too long"})",
                                       200,
                                       {&dingtalkRate_},
                                       200,
                                       R"({"errcode":130101,"errmsg":"send too fast, exceed 20 times per minute"})",
                                       &dingtalkAnswer}));
  server_.post("/open-apis/bot/v2/hook/[^/]+", textBot({"飞书机器人",
                                                        "/content/text"_json_pointer,
                                                        bodyBytes,
                                                        kBotBodyLimit,
                                                        R"({"code":9499,"msg":"request body too large"})",
                                                        200,
                                                        {&feishuSecondRate_, &feishuMinuteRate_},
                                                        200,
                                                        R"({"code":11232,"msg":"frequency limited"})",
                                                        &feishuAnswer}));
  // ntfy at /ntfy/TOPIC: past 4,096 bytes a message would become an
  // attachment, which this server (like one without attachments) refuses.
  server_.post("/ntfy/[^/]+", [this, answer](const httplib::Request& request, httplib::Response& response) {
    if (!withinRate(ntfyRate_, response, 429,
                    R"({"code":42901,"http":429,"error":"limit reached: too many requests"})")) {
      return;
    }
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
  server_.postLongForm(
      "/message/push",
      seen(
          &pushdeerAnswer,
          [](const httplib::Request& request) {
            return SeenPush{"PushDeer", formValue(request.body, "text"), readMarkdown(formValue(request.body, "desp"))};
          },
          &pushdeerRate_, 429, R"({"code":429,"error":"too many requests"})"));
  // WxPusher's app-token push and its simple push (to SPTs).
  server_.post("/api/send/message(/simple-push)?",
               seen(
                   &wxpusherAnswer,
                   [](const httplib::Request& request) {
                     const Json body = Json::parse(request.body, nullptr, false);
                     return splitMessage("WxPusher", body.is_discarded() ? "" : textAt(body, "/content"_json_pointer));
                   },
                   &wxpusherRate_, 429, R"({"code":429,"msg":"too many requests"})"));
  // The QQ bots: a OneBot 11 bot's send actions (the token as a Bearer
  // header), Qmsg's person and group addresses, Chronocat's send.
  server_.post("/onebot/send_(private|group)?_?msg",
               [this, answer](const httplib::Request& request, httplib::Response& response) {
                 if (request.get_header_value("Authorization") != "Bearer " + std::string(kGoBotToken)) {
                   response.status = 401;
                   return;
                 }
                 const Json body = Json::parse(request.body, nullptr, false);
                 tell(splitMessage("go-cqhttp", body.is_discarded() ? "" : textAt(body, "/message"_json_pointer)));
                 answer (&gobotAnswer)(request, response);
               });
  server_.postLongForm("/qmsg/(send|group)/[^/]+", seen(&qmsgAnswer, [](const httplib::Request& request) {
                         return splitMessage("Qmsg酱", formValue(request.body, "msg"));
                       }));
  server_.post("/chronocat/api/message/send", seen(&chronocatAnswer, [](const httplib::Request& request) {
                 const Json body = Json::parse(request.body, nullptr, false);
                 return splitMessage("Chronocat", body.is_discarded()
                                                      ? ""
                                                      : textAt(body, "/elements/0/textElement/content"_json_pointer));
               }));
  // PushMe (its answer a word), Synology Chat's incoming webhook (a form
  // with a JSON payload), WePlus, aibotk's group and friend, OpeniLink, iGot.
  server_.postLongForm("/pushme/", [this](const httplib::Request& request, httplib::Response& response) {
    tell({"PushMe", formValue(request.body, "title"), formValue(request.body, "content")});
    response.set_content(pushmeAnswer, "text/plain");
  });
  server_.postLongForm("/synology/webapi/entry.cgi", seen(&synologyAnswer, [](const httplib::Request& request) {
                         const Json payload = Json::parse(formValue(request.body, "payload"), nullptr, false);
                         return splitMessage("Synology Chat",
                                             payload.is_discarded() ? "" : textAt(payload, "/text"_json_pointer));
                       }));
  server_.post("/weplus/send", seen(&weplusAnswer, [](const httplib::Request& request) {
                 const Json body = Json::parse(request.body, nullptr, false);
                 if (body.is_discarded()) return SeenPush{"微加机器人", "(unreadable message)", ""};
                 const std::string content = textAt(body, "/content"_json_pointer);
                 return SeenPush{"微加机器人", textAt(body, "/title"_json_pointer),
                                 textAt(body, "/template"_json_pointer) == "html" ? readHtml(content) : content};
               }));
  server_.post("/openapi/v1/chat/(room|contact)", seen(&aibotkAnswer, [](const httplib::Request& request) {
                 const Json body = Json::parse(request.body, nullptr, false);
                 return splitMessage("智能微秘书",
                                     body.is_discarded() ? "" : textAt(body, "/message/content"_json_pointer));
               }));
  server_.post("/bot/v1/message/send", seen(&openilinkAnswer, [](const httplib::Request& request) {
                 const Json body = Json::parse(request.body, nullptr, false);
                 return splitMessage("OpeniLink", body.is_discarded() ? "" : textAt(body, "/content"_json_pointer));
               }));
  server_.postLongForm("/igot/[^/]+", seen(&igotAnswer, [](const httplib::Request& request) {
                         return SeenPush{"iGot", formValue(request.body, "title"), formValue(request.body, "content")};
                       }));
  server_.post("/webhook/[^/]*", seen(&webhookAnswer, seenWebhook));
  server_.put("/webhook/[^/]*", seen(&webhookAnswer, seenWebhook));
  server_.get("/webhook/[^/]*", seen(&webhookAnswer, seenWebhook));
  server_.get(R"(/[\s\S]*)",
              seen(&barkAnswer, [](const httplib::Request& request) { return seenBark(request.target); }));
  server_.start();
}

std::map<std::string, std::string> SandboxPushServices::environment() const {
  // Every channel's service, here; ntfy's topics, Qmsg's, PushMe's,
  // WePlus's and iGot's keys live under paths of their own, apart from the
  // other services' paths.
  std::map<std::string, std::string> variables;
  for (const push::Channel* channel : push::channels()) {
    if (channel->service.variable.empty()) continue;
    static const std::map<std::string_view, std::string_view> kUnder = {
        {"ntfy", "/ntfy"}, {"qmsg", "/qmsg"}, {"pushme", "/pushme"}, {"weplus_bot", "/weplus"}, {"igot", "/igot"}};
    const auto under = kUnder.find(channel->name);
    variables[std::string(channel->service.variable)] =
        server_.baseUrl() + std::string(under != kUnder.end() ? under->second : "");
  }
  return variables;
}

std::map<std::string, std::string, std::less<>> SandboxPushServices::madeUpValues() const {
  return {
      {"TG_BOT_TOKEN", "123456:demo-bot-token"},
      {"TG_USER_ID", "10001"},
      {"PUSH_PLUS_TOKEN", "demo-pushplus-token"},
      {"QYWX_AM", "demo-corp,demo-secret,@all,1000002"},
      {"BARK", "demo-bark-key"},
      {"PUSH_KEY", "SCTdemo-sendkey"},
      {"QYWX_KEY", "demo-wecom-bot-key"},
      {"DD_BOT_TOKEN", "demo-dingtalk-token"},
      {"DD_BOT_SECRET", "SECdemo-dingtalk-secret"},
      {"FSKEY", "demo-feishu-key"},
      {"FSSECRET", "demo-feishu-secret"},
      {"NTFY_TOPIC", "demo-topic"},
      {"GOTIFY_URL", gotifyUrl()},
      {"GOTIFY_TOKEN", "demo-gotify-token"},
      {"DEER_KEY", "PDUdemo-key"},
      {"WXPUSHER_APP_TOKEN", "AT_demo-app-token"},
      {"WXPUSHER_UIDS", "UID_demo"},
      {"WEBHOOK_URL", webhookUrl()},
      {"SMTP_SERVER", smtpServer()},
      {"SMTP_SSL", "true"},
      {"SMTP_EMAIL", "demo@example.com"},
      {"SMTP_PASSWORD", SmtpServer::kPassword},
      {"SMTP_NAME", "Morvane 演示"},
      {"GOBOT_URL", gobotUrl()},
      {"GOBOT_QQ", "user_id=10001"},
      {"GOBOT_TOKEN", kGoBotToken},
      {"QMSG_KEY", "demo-qmsg-key"},
      {"QMSG_TYPE", "send"},
      {"CHRONOCAT_URL", chronocatUrl()},
      {"CHRONOCAT_QQ", "user_id=10001;group_id=20002"},
      {"CHRONOCAT_TOKEN", "demo-chronocat-token"},
      {"PUSHME_KEY", "demo-pushme-key"},
      {"CHAT_URL", synologyChatUrl()},
      {"CHAT_TOKEN", "demo-chat-token"},
      {"WE_PLUS_BOT_TOKEN", "demo-weplus-token"},
      {"AIBOTK_KEY", "demo-aibotk-key"},
      {"AIBOTK_TYPE", "room"},
      {"AIBOTK_NAME", "京豆群"},
      {"OPENILINK_APP_TOKEN", "demo-openilink-token"},
      {"IGOT_PUSH_KEY", "demo-igot-key"},
      {"CONSOLE", "true"},
  };
}

std::string SandboxPushServices::settingsFile(const std::string& cookies) const {
  // A demo's run: a gentle threshold, no pause, every record, details shown.
  const std::map<std::string_view, std::string_view> run = {
      {"openCardBean", "10"}, {"sleepNum", "0"},     {"record", "true"},       {"onlyRecord", "false"},
      {"memory", "true"},     {"printlog", "false"}, {"isRemoteSid", "false"}, {"Concurrent", "false"},
  };
  const auto made = madeUpValues();
  const auto line = [](std::string_view key, std::string_view value) {
    return std::string(key) + " =" + (value.empty() ? "" : " " + std::string(value)) + "\n";
  };
  std::string file = "[main]\n";
  for (const std::string_view key : settings::kFileOrder) {
    if (key == "JD_COOKIE") {
      file += line(key, cookies);
    } else if (const auto value = run.find(key); value != run.end()) {
      file += line(key, value->second);
    } else {
      const auto given = made.find(key);
      file += line(key, given != made.end() ? std::string_view(given->second) : std::string_view());
    }
  }
  for (const push::Channel* channel : push::channels()) {
    if (channel->section == "main") continue;
    file += "\n[" + std::string(channel->section) + "]\n";
    for (const std::string_view key : channel->keys) {
      if (const auto value = made.find(key); value != made.end()) file += line(key, value->second);
    }
  }
  return file;
}

// An empty function takes the listener off; pushes are then still answered but shown to nobody.
void SandboxPushServices::setListener(std::function<void(const SeenPush&)> listener) {
  std::lock_guard lock(mutex_);
  listener_ = std::move(listener);
}

// Replaces the time the rate limits are asked with, so that waiting times can pass without
// waiting. An empty function brings back the real clock.
void SandboxPushServices::setClock(std::function<std::chrono::steady_clock::time_point()> now) {
  std::lock_guard lock(mutex_);
  clock_ = std::move(now);
}

std::chrono::steady_clock::time_point SandboxPushServices::now() {
  std::lock_guard lock(mutex_);
  return clock_ ? clock_() : std::chrono::steady_clock::now();
}

// On false the refusal is already in the response, so the caller must return without telling or
// answering. now() takes mutex_ and has let go of it before the refusal is written.
bool SandboxPushServices::withinRate(RateLimit& limit, httplib::Response& response, int status,
                                     const std::string& refusal) {
  if (limit.admit(now())) return true;
  refuse(response, status, refusal.c_str());
  return false;
}

void SandboxPushServices::tell(const SeenPush& push) {
  std::lock_guard lock(mutex_);
  // The listener runs while mutex_ is held, so pushes from parallel connections reach it one at a
  // time and their output does not mix. A slow listener holds up the other connections, whose rate
  // checks need the same lock in now().
  if (listener_) listener_(push);
}

}  // namespace morvane::sandbox
