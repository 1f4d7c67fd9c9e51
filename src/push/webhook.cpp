// The user's own webhook: their address, method, headers and body, with
// "$title" and "$content" put in, each written as its place needs it.
#include <nlohmann/json.hpp>

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "push/channel_kit.h"
#include "text/ascii.h"
#include "text/decimal.h"
#include "text/lines.h"
#include "text/percent.h"

namespace morvane::push {
namespace {

// How an inserted value is written, chosen by where it lands: inside a JSON string, a form body,
// the address, or text that needs no escaping.
enum class Escape { JsonString, Form, Address, Plain };

std::string escaped(const std::string& value, Escape escape) {
  switch (escape) {
    case Escape::JsonString: {
      // dump() escapes quotes, backslashes and control characters but also adds surrounding
      // quotes, which the pattern already has, so they are cut off: a"b is dumped as the six
      // characters "a\"b" and returned as a\"b. The replace handler substitutes invalid UTF-8; the
      // default handler would throw.
      const std::string quoted = nlohmann::json(value).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
      return quoted.substr(1, quoted.size() - 2);
    }
    case Escape::Form:
      return text::queryEncode(value);
    case Escape::Address:
      return text::percentEncode(value);
    case Escape::Plain:
      return value;
  }
  return value;
}

// One pass, so that a "$title" inside the content stays as it is.
std::string filledIn(std::string_view pattern, const std::string& title, const std::string& content, Escape escape) {
  std::string out;
  while (true) {
    const std::size_t mark = pattern.find('$');
    // Copies the text before the next dollar sign; with none left, npos makes this the whole
    // remainder and the loop ends.
    out += pattern.substr(0, mark);
    if (mark == std::string_view::npos) return out;
    pattern.remove_prefix(mark);
    if (pattern.starts_with("$title")) {
      out += escaped(title, escape);
      pattern.remove_prefix(6);
    } else if (pattern.starts_with("$content")) {
      out += escaped(content, escape);
      pattern.remove_prefix(8);
    } else {
      // A dollar sign that starts neither placeholder is ordinary text. Dropping just that one
      // character lets the next round see what follows: "$$title" with the title "Hi" gives "$Hi".
      out += '$';
      pattern.remove_prefix(1);
    }
  }
}

// Matches parts of the type, so parameters and suffixes do no harm: "application/problem+json;
// charset=utf-8" selects JSON escaping. A type that matches neither test gets the values
// unescaped.
Escape escapeFor(std::string_view contentType) {
  const std::string type = text::lowerAscii(contentType);
  if (type.find("json") != std::string::npos) return Escape::JsonString;
  if (type.find("x-www-form-urlencoded") != std::string::npos) return Escape::Form;
  return Escape::Plain;
}

// The fallback body has the syntax that the escaping assumes, so the two must change together. It
// still holds placeholders and has to go through filledIn.
std::string defaultBody(Escape escape) {
  switch (escape) {
    case Escape::JsonString:
      return R"({"title":"$title","content":"$content"})";
    case Escape::Form:
      return "title=$title&content=$content";
    default:
      return "$title\n\n$content";
  }
}

bool isWordCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

// The key of a line "key: value" (the key a word), or nothing.
std::optional<std::string_view> fieldKey(std::string_view line) {
  const std::string_view trimmed = text::trimBlanks(line);
  const std::size_t colon = trimmed.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view key = text::trimBlanks(trimmed.substr(0, colon));
  if (key.empty() || !std::all_of(key.begin(), key.end(), isWordCharacter)) return std::nullopt;
  return key;
}

// The panel writes WEBHOOK_BODY as lines of "key: value": each a field, its
// value running on to the next line that starts a key. Nothing when the
// body is not written so (its first line that is not blank names no key).
using Fields = std::vector<std::pair<std::string, std::string>>;
std::optional<Fields> fieldLines(std::string_view body) {
  Fields fields;
  for (const std::string_view line : text::splitLines(body)) {
    if (const auto key = fieldKey(line)) {
      const std::string_view trimmed = text::trimBlanks(line);
      fields.emplace_back(std::string(*key), std::string(text::trimBlanks(trimmed.substr(trimmed.find(':') + 1))));
    } else if (fields.empty()) {
      if (!text::trimBlanks(line).empty()) return std::nullopt;
    } else {
      fields.back().second += "\n" + std::string(line);
    }
  }
  if (fields.empty()) return std::nullopt;
  for (auto& field : fields) field.second = std::string(text::trimBlanks(field.second));
  return fields;
}

// $title and $content put into every text of a JSON value, which the JSON
// writer then escapes.
void fillInTexts(nlohmann::ordered_json& value, const std::string& title, const std::string& content) {
  if (value.is_string()) {
    value = filledIn(value.get<std::string>(), title, content, Escape::Plain);
  } else if (value.is_structured()) {
    for (auto& member : value) fillInTexts(member, title, content);
  }
}

// A field's value: JSON where the setting reads as JSON (a number, true, an
// object), read before anything is put in, so that the report never changes
// what kind a value is; otherwise text.
nlohmann::ordered_json fieldValue(const std::string& pattern, const std::string& title, const std::string& content) {
  nlohmann::ordered_json value = nlohmann::ordered_json::parse(pattern, nullptr, false);
  if (value.is_discarded()) return filledIn(pattern, title, content, Escape::Plain);
  fillInTexts(value, title, content);
  return value;
}

std::string dumped(const nlohmann::ordered_json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The fields as the type names them: a JSON object, or form fields.
std::string fieldsBody(const Fields& fields, Escape escape, const std::string& title, const std::string& content) {
  if (escape == Escape::JsonString) {
    // In the order the user wrote them.
    nlohmann::ordered_json object = nlohmann::ordered_json::object();
    for (const auto& [key, pattern] : fields) object[key] = fieldValue(pattern, title, content);
    return dumped(object);
  }
  std::string body;
  for (const auto& [key, pattern] : fields) {
    const nlohmann::ordered_json value = fieldValue(pattern, title, content);
    if (!body.empty()) body += '&';
    body +=
        text::queryEncode(key) + "=" + text::queryEncode(value.is_string() ? value.get<std::string>() : dumped(value));
  }
  return body;
}

bool namesTheReport(std::string_view text) {
  return text.find("$title") != std::string_view::npos || text.find("$content") != std::string_view::npos;
}

// The characters HTTP allows in a header name. Blanks, colons and non-ASCII bytes fall outside, so
// a name containing one makes headerLines reject the whole setting.
bool isTokenCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// "Name: value" lines; blank lines are skipped. Nullopt when a line is not one.
std::optional<net::Headers> headerLines(std::string_view text) {
  net::Headers headers;
  for (const std::string_view line : text::splitLines(text)) {
    if (text::trimBlanks(line).empty()) continue;
    // Only the first colon separates, so "X-Time: 10:30" keeps "10:30" as its value. A line with
    // nothing after the colon gives an empty value, while an empty name is refused.
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string_view name = text::trimBlanks(line.substr(0, colon));
    if (name.empty() || !std::all_of(name.begin(), name.end(), isTokenCharacter)) return std::nullopt;
    headers.emplace_back(std::string(name), std::string(text::trimBlanks(line.substr(colon + 1))));
  }
  return headers;
}

// The value of the first header of that name, if any.
std::optional<std::string> headerValue(const net::Headers& headers, std::string_view name) {
  const auto found = std::find_if(headers.begin(), headers.end(), [name](const auto& header) {
    return text::equalsIgnoringAsciiCase(header.first, name);
  });
  if (found == headers.end()) return std::nullopt;
  return found->second;
}

std::string webhookAddress(const ChannelValues& channels, const std::string& title, const std::string& content) {
  return filledIn(channels["WEBHOOK_URL"], title, content, Escape::Address);
}

std::size_t webhookAddressCopies(const ChannelValues& channels) {
  std::size_t copies = 0;
  for (auto at = channels["WEBHOOK_URL"].find("$content"); at != std::string::npos;
       at = channels["WEBHOOK_URL"].find("$content", at + 1)) {
    ++copies;
  }
  return copies;
}

Delivery send(const PushContext& context, const Message& message) {
  const ChannelValues& channels = context.values;
  const std::string& title = message.title;
  const std::string& content = message.content;
  context.console.print("Webhook服务启动");
  const std::string_view method =
      channels["WEBHOOK_METHOD"].empty() ? std::string_view("POST") : text::trimBlanks(channels["WEBHOOK_METHOD"]);
  net::HttpRequest request;
  if (text::equalsIgnoringAsciiCase(method, "get")) {
    request.method = net::Method::Get;
  } else if (text::equalsIgnoringAsciiCase(method, "post")) {
    request.method = net::Method::Post;
  } else if (text::equalsIgnoringAsciiCase(method, "put")) {
    request.method = net::Method::Put;
  } else {
    return badSetting(context, "WEBHOOK_METHOD", "应为 GET、POST 或 PUT");
  }
  auto headers = headerLines(channels["WEBHOOK_HEADERS"]);
  if (!headers) return badSetting(context, "WEBHOOK_HEADERS", "每行应为“名称: 值”");
  for (const auto& [name, value] : *headers) {
    if (!headerSettingUsable(context, "WEBHOOK_HEADERS", value)) return false;
  }
  if (!headerSettingUsable(context, "WEBHOOK_CONTENT_TYPE", channels["WEBHOOK_CONTENT_TYPE"])) return false;
  request.url = webhookAddress(channels, title, content);
  if (!addressUsable(context, request.url, "WEBHOOK_URL", Hosting::SelfHosted)) return false;
  request.plainHttp = net::PlainHttp::ToPrivateAddresses;
  if (request.method != net::Method::Get) {
    // The type that is sent decides the body's form, wherever it was set: a
    // Content-Type among the headers goes out as it is.
    const std::optional<std::string> given = headerValue(*headers, "Content-Type");
    const std::string type = given                                      ? *given
                             : channels["WEBHOOK_CONTENT_TYPE"].empty() ? "application/json"
                                                                        : channels["WEBHOOK_CONTENT_TYPE"];
    const Escape escape = escapeFor(type);
    const std::string& pattern = channels["WEBHOOK_BODY"].empty() ? defaultBody(escape) : channels["WEBHOOK_BODY"];
    const std::optional<Fields> fields = escape == Escape::Plain ? std::nullopt : fieldLines(pattern);
    bool asText = false;
    if (fields) {
      request.body = fieldsBody(*fields, escape, title, content);
    } else if (escape == Escape::JsonString && !nlohmann::json::accept(pattern)) {
      // Labelled JSON, a body that is none would be refused by the
      // receiver, which may still answer 200: it goes as the text it is.
      context.console.print("WEBHOOK_BODY 不是 JSON，也不是“键: 值”的行，按 text/plain 发送");
      asText = true;
      request.body = filledIn(pattern, title, content, Escape::Plain);
    } else {
      request.body = filledIn(pattern, title, content, escape);
    }
    if (asText) {
      std::erase_if(*headers,
                    [](const auto& header) { return text::equalsIgnoringAsciiCase(header.first, "Content-Type"); });
      headers->emplace_back("Content-Type", "text/plain; charset=utf-8");
    } else if (!given) {
      headers->emplace_back("Content-Type", type);
    }
    if (!namesTheReport(channels["WEBHOOK_URL"]) && !namesTheReport(pattern)) {
      context.console.print("WEBHOOK_URL 与 WEBHOOK_BODY 中都没有 $title 或 $content：推送不带报告的内容");
    }
  } else {
    if (!channels["WEBHOOK_BODY"].empty()) context.console.print("WEBHOOK_METHOD 为 GET，WEBHOOK_BODY 不会发送");
    if (!namesTheReport(channels["WEBHOOK_URL"])) {
      context.console.print("WEBHOOK_URL 中没有 $title 或 $content：推送不带报告的内容");
    }
  }
  request.headers = std::move(*headers);
  return acceptedWhenStatusIsSuccess(context, request, "Webhook");
}

}  // namespace

extern const Channel kWebhook = {
    .name = "webhook",
    .label = "Webhook",
    .section = "webhook",
    .keys = {"WEBHOOK_URL", "WEBHOOK_METHOD", "WEBHOOK_CONTENT_TYPE", "WEBHOOK_BODY", "WEBHOOK_HEADERS"},
    .configured = [](const ChannelValues& v) { return !v["WEBHOOK_URL"].empty(); },
    .service = {},  // the user's own address
    // A report that travels in the address ("$content" there, maybe more
    // than once) is held to the address's measure.
    .limit =
        [](const PushContext& context, const std::string& title) {
          const ChannelValues& channels = context.values;
          const std::size_t copies = webhookAddressCopies(channels);
          if (copies == 0) return defaultLimit(context, title);
          return Limit{Measure::AddressEncoded, kAddressBytes,
                       text::percentEncodeAddress(webhookAddress(channels, title, "")).size(), copies};
        },
    .pace = [](const ChannelValues&) { return Pace{}; },
    .send = send,
    .docs = {"Webhook",
             "`WEBHOOK_URL`, `WEBHOOK_METHOD` (GET, POST or PUT; default POST), `WEBHOOK_CONTENT_TYPE` (default "
             "`application/json`), `WEBHOOK_BODY` (default `{\"title\":\"$title\",\"content\":\"$content\"}`; "
             "or the panel's `key: value` lines, sent as a JSON object or form fields as the type says), "
             "`WEBHOOK_HEADERS` (`Name: value`, one per line)",
             "your address",
             {"", "POST", "application/json", "{\"title\":\"$title\",\"content\":\"$content\"}", ""}},
};

}  // namespace morvane::push
