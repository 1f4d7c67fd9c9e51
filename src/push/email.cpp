// E-mail through the user's own SMTP server, always encrypted.
#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "push/channel_kit.h"
#include "push/mail_message.h"
#include "text/ascii.h"
#include "text/decimal.h"
#include "text/flag_words.h"
#include "text/lines.h"

namespace morvane::push {
namespace {

// "host:port": a name or IPv4 address, or an IPv6 one in brackets, and a
// port; without a port, 465 for TLS from the start and 587 otherwise.
std::optional<std::pair<std::string, int>> hostAndPort(std::string_view server) {
  // Trimming comes first, since the character check below accepts no blank and one trailing space
  // would refuse the whole setting.
  server = text::trimBlanks(server);
  const auto close = server.rfind(']');
  const auto colon = server.rfind(':');
  std::string_view host = server;
  int port = 0;
  // A colon counts as the port's only after any closing bracket: "[::1]:465" gives port 465, while
  // in "[::1]" the last colon belongs to the address and the port stays 0. A bare "fe80::1" is cut
  // at its last colon, and the "fe80:" that is left fails the character check.
  if (colon != std::string_view::npos && (close == std::string_view::npos || colon > close)) {
    const auto number = text::parseWholeNumber(server.substr(colon + 1));
    // 0 is refused as a typed port because the result uses 0 for "no port given", which `send`
    // fills in later.
    if (!number || *number < 1 || *number > 65535) return std::nullopt;
    port = static_cast<int>(*number);
    host = server.substr(0, colon);
  }
  const bool bracketed = host.size() > 2 && host.front() == '[' && host.back() == ']';
  const auto allowed = [bracketed](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
           (bracketed && (c == ':' || c == '[' || c == ']'));
  };
  if (host.empty() || !std::all_of(host.begin(), host.end(), allowed)) return std::nullopt;
  // The brackets stay on an IPv6 host, so `send` can append ":" and the port without ambiguity.
  return std::pair{std::string(host), port};
}

// The well-known mail services that SMTP_SERVICE may name, as the panel's
// other helper knows them (nodemailer's list): server, port and whether TLS
// starts at once. SMTP_SERVER and SMTP_SSL override what a name gives.
struct MailService {
  std::string_view name;
  // Read by `hostAndPort` just as a typed SMTP_SERVER is, so it has to keep that form.
  std::string_view server;  // host:port
  bool implicitTls;
};
// The array size goes up with each added entry: too small does not compile, and too large leaves a
// nameless entry that a blank SMTP_SERVICE would match. The names are also written out by hand in
// the docs of `kEmail`.
constexpr std::array<MailService, 14> kMailServices = {{
    {"QQ", "smtp.qq.com:465", true},
    {"QQex", "smtp.exmail.qq.com:465", true},
    {"126", "smtp.126.com:465", true},
    {"163", "smtp.163.com:465", true},
    {"Yeah", "smtp.yeah.net:465", true},
    {"Aliyun", "smtp.aliyun.com:465", true},
    {"Gmail", "smtp.gmail.com:465", true},
    {"Outlook365", "smtp.office365.com:587", false},
    {"Hotmail", "smtp-mail.outlook.com:587", false},
    {"iCloud", "smtp.mail.me.com:587", false},
    {"Yahoo", "smtp.mail.yahoo.com:465", true},
    {"Yandex", "smtp.yandex.ru:465", true},
    {"Zoho", "smtp.zoho.com:465", true},
    {"SES", "email-smtp.us-east-1.amazonaws.com:465", true},
}};

// Case and surrounding blanks don't matter, so " gmail " finds Gmail. The pointer leads into the
// constant table and stays valid for the whole run; null means the name is unknown.
const MailService* mailServiceNamed(std::string_view name) {
  for (const MailService& service : kMailServices) {
    if (text::equalsIgnoringAsciiCase(service.name, text::trimBlanks(name))) return &service;
  }
  return nullptr;
}

// Built from the table, so the error message follows whatever `mailServiceNamed` accepts.
std::string knownServiceNames() {
  std::string names;
  for (const MailService& service : kMailServices) names += (names.empty() ? "" : "、") + std::string(service.name);
  return names;
}

// The recipients: SMTP_EMAIL_TO, or the older SMTP_TO; ",", ";" or the
// full-width "；" between several.
std::vector<std::string> recipients(const ChannelValues& channels) {
  std::string list = channels["SMTP_EMAIL_TO"].empty() ? channels["SMTP_TO"] : channels["SMTP_EMAIL_TO"];
  // The full-width mark takes 3 bytes in UTF-8, hence the 3 replaced by one ";". Searching on from
  // the same position is enough, as the new ";" cannot match again.
  for (std::size_t at = list.find("；"); at != std::string::npos; at = list.find("；", at)) list.replace(at, 3, ";");
  return text::listItems(list, ",;");
}

// Every setting is checked before the mail client is used, and the first bad one ends the send
// with its own message. One of SMTP_SERVER and SMTP_SERVICE must be set, as `configured` demands:
// `named` is null without a service name and is read when no server is given.
Delivery send(const PushContext& context, const Message& message) {
  const ChannelValues& channels = context.values;
  if (channels["SMTP_EMAIL"].empty()) return missingSetting(context, "邮件", "SMTP_EMAIL");
  if (channels["SMTP_PASSWORD"].empty()) return missingSetting(context, "邮件", "SMTP_PASSWORD");
  context.console.print("邮件服务启动");
  const MailService* named = nullptr;
  if (!channels["SMTP_SERVICE"].empty()) {
    named = mailServiceNamed(channels["SMTP_SERVICE"]);
    // An unknown name stops the push even when SMTP_SERVER is set and would have overridden it.
    if (named == nullptr)
      return badSetting(context, "SMTP_SERVICE", "不是已知的邮件服务（" + knownServiceNames() + "）");
  }
  const bool serverGiven = !channels["SMTP_SERVER"].empty();
  const auto server = hostAndPort(serverGiven ? channels["SMTP_SERVER"] : std::string(named->server));
  if (!server) return badSetting(context, "SMTP_SERVER", "应为“主机:端口”，如 smtp.qq.com:465");
  const std::string_view ssl = text::trimBlanks(channels["SMTP_SSL"]);
  // SMTP_SSL wins when set; next comes the named service's own mode, but only if SMTP_SERVER is
  // unset; last the port. "smtp.example.com:587" gives STARTTLS, and "smtp.example.com" has port
  // 0, so TLS from the start and then 465 below. With SMTP_SSL = false the same bare host gets
  // 587.
  const std::optional<bool> implicitTls = !ssl.empty() ? text::readFlagWord(ssl)
                                          : !serverGiven
                                              ? std::optional<bool>(named->implicitTls)
                                              : std::optional<bool>(server->second == 465 || server->second == 0);
  if (!implicitTls) return badSetting(context, "SMTP_SSL", "应为 true（465 端口的 SSL）或 false（STARTTLS）");
  const std::string from(text::trimBlanks(channels["SMTP_EMAIL"]));
  std::vector<std::string> to = recipients(channels);
  if (to.empty()) to.push_back(from);
  // Checked before the recipients because `from` may be the only one: a bad sender is then blamed
  // on SMTP_EMAIL, not on SMTP_EMAIL_TO.
  if (!isPlainMailAddress(from)) return badSetting(context, "SMTP_EMAIL", "不是有效的邮箱地址");
  for (const std::string& address : to) {
    if (!isPlainMailAddress(address)) return badSetting(context, "SMTP_EMAIL_TO", "中有无效的邮箱地址");
  }
  net::MailRequest request;
  const int port = server->second != 0 ? server->second : (*implicitTls ? 465 : 587);
  request.host = server->first + ":" + std::to_string(port);
  request.security = *implicitTls ? net::MailSecurity::ImplicitTls : net::MailSecurity::StartTls;
  request.user = from;
  request.password = channels["SMTP_PASSWORD"];
  request.from = from;
  request.to = to;
  // Title and content go in separately; `message.text` already has the title joined on.
  request.message =
      composeMail({channels["SMTP_NAME"], from, to, message.title, message.content, context.clock.wallNow()});
  if (context.mail == nullptr) return badSetting(context, "SMTP_SERVER", "已设置，但本程序没有邮件客户端");
  const net::MailResult result = context.mail->send(request);
  if (!result.sent) context.console.print(result.error);
  if (!result.sent && !result.answered && ssl.empty() && !*implicitTls) {
    // The port alone chose STARTTLS, and the server never greeted: it most
    // likely waits for TLS from the start, as some providers do on ports
    // other than 465.
    context.console.print("SMTP_SSL 未设置，" + std::to_string(port) +
                          " 端口按 STARTTLS 连接，但服务器没有应答；若该端口一开始就用 SSL/TLS，请设 SMTP_SSL = true");
  }
  context.console.print(result.sent ? "推送成功！" : "推送失败！");
  // Becomes a `Delivery` without `tooFast`, so dispatch never repeats a failed mail.
  return result.sent;
}

}  // namespace

// `extern` is needed because a const at namespace scope is otherwise visible in its own file only.
// A server or a service name alone makes the channel configured, so a forgotten SMTP_EMAIL is
// reported at each send instead of silently dropping the channel.
extern const Channel kEmail = {
    .name = "email",
    .label = "邮件",
    .section = "smtp",
    .keys = {"SMTP_SERVER", "SMTP_SSL", "SMTP_EMAIL", "SMTP_PASSWORD", "SMTP_NAME", "SMTP_EMAIL_TO", "SMTP_TO",
             "SMTP_SERVICE"},
    .configured = [](const ChannelValues& v) { return !v["SMTP_SERVER"].empty() || !v["SMTP_SERVICE"].empty(); },
    .service = {},  // the user's own server
    .limit = defaultLimit,
    .pace = [](const ChannelValues&) { return Pace{}; },
    .send = send,
    .docs = {"E-mail",
             "`SMTP_SERVER` (`host:port`), `SMTP_SSL`, or `SMTP_SERVICE` (a mail service's name: QQ, QQex, 126, 163, "
             "Yeah, Aliyun, Gmail, Outlook365, Hotmail, iCloud, Yahoo, Yandex, Zoho, SES; the two before win), "
             "`SMTP_EMAIL`, `SMTP_PASSWORD`, `SMTP_NAME`, `SMTP_EMAIL_TO` (or the older `SMTP_TO`; default: "
             "yourself; `,`, `;` or `；` between several)",
             "your mail server",
             {"smtp.example.com:465", "true", "", "", "", ""}},
};

}  // namespace morvane::push
