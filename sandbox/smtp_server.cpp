/*
 * Plays an SMTP server on a loopback socket and keeps what clients send, then reads a recorded
 * message back into subject and text. The constructor loads the certificate, listens and starts
 * one thread; serve() runs one Session to its end before it accepts the next client. A Session
 * turns lines from readLine() into replies through say(), and both switch to TLS once ssl_ is set.
 * The records, the listener and the idle limit are shared with other threads under mutex_.
 * readMail() needs no server.
 */
#include "sandbox/smtp_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <string_view>

#include "text/base64.h"

namespace morvane::sandbox {
namespace {

// Only the line's letters are raised to upper case, so `command` must be given in upper case:
// "ehlo x" matches "EHLO". It is a prefix test; what follows the command is left to the caller.
bool startsWithCommand(const std::string& line, std::string_view command) {
  if (line.size() < command.size()) return false;
  for (std::size_t i = 0; i < command.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(line[i])) != command[i]) return false;
  }
  return true;
}

// "<address>" from "MAIL FROM:<address> …".
std::string angleAddress(const std::string& line) {
  const auto open = line.find('<');
  const auto close = line.find('>', open);
  if (open == std::string::npos || close == std::string::npos) return "";
  return line.substr(open + 1, close - open - 1);
}

}  // namespace

// One client's conversation, over the socket and, once there is one, TLS.
class SmtpServer::Session {
 public:
  Session(SmtpServer& server, int socket) : server_(server), socket_(socket) {}
  // Runs while the socket is still open, because serve() closes it after the session's scope;
  // SSL_shutdown still has to send its closing notice there.
  ~Session() {
    if (ssl_ != nullptr) {
      SSL_shutdown(ssl_);
      SSL_free(ssl_);
    }
  }

  void run() {
    // With implicit TLS the handshake comes before the greeting, so that even the 220 line travels
    // encrypted.
    if (server_.mode_ == SmtpMode::ImplicitTls && !startTls()) return;
    say("220 morvane-sandbox ESMTP");
    std::string line;
    while (readLine(line)) {
      if (startsWithCommand(line, "EHLO")) {
        // In a reply of several lines a hyphen after the code says that more follow and a blank
        // marks the last, so "250 8BITMIME" must stay at the end. say() adds the final CRLF.
        std::string reply = "250-morvane-sandbox\r\n";
        if (server_.mode_ == SmtpMode::StartTls && ssl_ == nullptr) reply += "250-STARTTLS\r\n";
        if (ssl_ != nullptr || server_.mode_ == SmtpMode::PlainOnly) reply += "250-AUTH PLAIN LOGIN\r\n";
        say(reply + "250-SIZE " + std::to_string(kMaxMessageBytes) + "\r\n250 8BITMIME");
      } else if (startsWithCommand(line, "HELO") || startsWithCommand(line, "NOOP") ||
                 startsWithCommand(line, "RSET")) {
        say("250 OK");
      } else if (startsWithCommand(line, "STARTTLS")) {
        if (server_.mode_ != SmtpMode::StartTls || ssl_ != nullptr) {
          say("502 5.5.1 not here");
          continue;
        }
        // This reply must leave in clear before startTls() sets ssl_, since say() picks its
        // channel by that pointer.
        say("220 2.0.0 ready");
        if (!startTls()) return;
      } else if (startsWithCommand(line, "AUTH PLAIN")) {
        // The credentials may follow on the same line, after the 11 characters of "AUTH PLAIN ",
        // or come alone on the next line after an empty 334 challenge.
        std::string credentials = line.size() > 11 ? line.substr(11) : "";
        if (credentials.empty()) {
          say("334 ");
          if (!readLine(credentials)) return;
        }
        const std::string decoded = text::decodeBase64(credentials).value_or("");
        // The decoded text is a NUL, the user, a NUL and the password. The search starts at 1 to
        // pass the leading NUL: with user "bob" the second NUL is at 4, the user is the 3
        // characters from 1 and the password starts at 5.
        const auto second = decoded.find('\0', 1);
        login(decoded.substr(1, second == std::string::npos ? 0 : second - 1),
              second == std::string::npos ? "" : decoded.substr(second + 1));
      } else if (startsWithCommand(line, "AUTH LOGIN")) {
        std::string user, password;
        say("334 VXNlcm5hbWU6");
        if (!readLine(user)) return;
        say("334 UGFzc3dvcmQ6");
        if (!readLine(password)) return;
        // An answer that is not Base64 becomes an empty string; as a password it differs from
        // kPassword, so login() answers 535.
        login(text::decodeBase64(user).value_or(""), text::decodeBase64(password).value_or(""));
      } else if (startsWithCommand(line, "MAIL FROM:")) {
        if (user_.empty()) {
          say("530 5.7.0 authentication required");
          continue;
        }
        // A new envelope replaces the old one whole, so recipients and text of an earlier message
        // on this connection do not carry over.
        mail_ = SeenMail{user_, angleAddress(line), {}, ""};
        say("250 2.1.0 OK");
      } else if (startsWithCommand(line, "RCPT TO:")) {
        mail_.to.push_back(angleAddress(line));
        say("250 2.1.5 OK");
      } else if (startsWithCommand(line, "DATA")) {
        say("354 end with <CRLF>.<CRLF>");
        if (!readData()) return;
      } else if (startsWithCommand(line, "QUIT")) {
        say("221 2.0.0 bye");
        return;
      } else {
        say("500 5.5.2 unknown command");
      }
    }
  }

 private:
  // ssl_ is set before the handshake, so the destructor frees it even when SSL_accept fails. The
  // socket's receive timeout also bounds a handshake in which the client stays silent.
  bool startTls() {
    ssl_ = SSL_new(static_cast<SSL_CTX*>(server_.context_));
    SSL_set_fd(ssl_, socket_);
    return SSL_accept(ssl_) == 1;
  }

  void login(const std::string& user, const std::string& password) {
    // Without ssl_ the password has crossed the socket unencrypted. It is recorded before it is
    // compared, so a wrong password shows up in passwordsInClear() too.
    if (ssl_ == nullptr) {
      std::lock_guard lock(server_.mutex_);
      server_.passwordsInClear_.push_back(password);
    }
    if (password != kPassword) {
      say("535 5.7.8 authentication failed");
      return;
    }
    user_ = user;
    say("235 2.7.0 accepted");
  }

  // Returns false only when the client goes before the final dot; a refused message still returns
  // true, so that the conversation goes on.
  bool readData() {
    std::string line;
    std::string data;
    while (readLine(line)) {
      if (line == ".") {
        // The size is judged at the final dot, after the whole message has been read; stopping
        // earlier would leave its remaining lines to be taken for commands. The count includes
        // each CRLF, and exactly kMaxMessageBytes is still accepted.
        if (data.size() > kMaxMessageBytes) {
          say("552 5.3.4 message too big");
          return true;
        }
        mail_.data = data;
        say("250 2.0.0 queued");
        // The lock is held while the listener runs, so the listener must not call mails(),
        // setListener() or another method that takes mutex_: the mutex is not recursive.
        std::lock_guard lock(server_.mutex_);
        server_.mails_.push_back(mail_);
        if (server_.listener_) server_.listener_(mail_);
        return true;
      }
      // A client doubles a leading dot so that a text line cannot look like the end mark; one dot
      // is removed here, and "..a" is stored as ".a".
      data += (line.starts_with(".") ? line.substr(1) : line) + "\r\n";
    }
    return false;
  }

  void say(const std::string& reply) {
    const std::string bytes = reply + "\r\n";
    if (ssl_ != nullptr) {
      SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size()));
    } else {
      (void)::send(socket_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    }
  }

  // One line without its CRLF; false when the client has gone.
  bool readLine(std::string& line) {
    // Looks in buffer_ before reading, since one read can bring several lines or half of one. With
    // "EHLO a\r\nQUIT\r\n" the first call returns "EHLO a", removes 8 characters and leaves
    // "QUIT\r\n" for the next.
    while (true) {
      const auto end = buffer_.find("\r\n");
      if (end != std::string::npos) {
        line = buffer_.substr(0, end);
        buffer_.erase(0, end + 2);
        return true;
      }
      char chunk[4096];
      const long got = ssl_ != nullptr ? SSL_read(ssl_, chunk, sizeof chunk) : ::recv(socket_, chunk, sizeof chunk, 0);
      // Covers a closed connection, an error and the idle limit running out alike; an unfinished
      // line in buffer_ is not delivered.
      if (got <= 0) return false;
      buffer_.append(chunk, static_cast<std::size_t>(got));
    }
  }

  SmtpServer& server_;
  int socket_;
  SSL* ssl_ = nullptr;
  std::string buffer_;
  // Empty until login() accepts a password; MAIL FROM tests it to tell whether the client has
  // logged in.
  std::string user_;
  SeenMail mail_;
};

SmtpServer::SmtpServer(SmtpMode mode, const ServerCertificate& certificate) : mode_(mode) {
  SSL_CTX* context = SSL_CTX_new(TLS_server_method());
  if (context == nullptr || SSL_CTX_use_certificate_chain_file(context, certificate.certFile.c_str()) != 1 ||
      SSL_CTX_use_PrivateKey_file(context, certificate.keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
    throw std::runtime_error("the SMTP server's certificate cannot be loaded");
  }
  context_ = context;
  listening_ = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port stays zero, so the system picks a free one at bind; getsockname() then writes it back
  // into `address` for port_.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (listening_ < 0 || ::bind(listening_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listening_, 16) != 0 || ::getsockname(listening_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    throw std::runtime_error("the SMTP server cannot listen on 127.0.0.1");
  }
  port_ = ntohs(address.sin_port);
  // Started last, because serve() uses context_ and listening_ at once.
  thread_ = std::thread([this] { serve(); });
}

SmtpServer::~SmtpServer() {
  ::shutdown(listening_, SHUT_RDWR);
  ::close(listening_);
  // Closing the listening socket makes accept() fail and ends serve(), after any conversation
  // still running. The join must precede SSL_CTX_free, as a session may still use the context.
  thread_.join();
  SSL_CTX_free(static_cast<SSL_CTX*>(context_));
}

void SmtpServer::serve() {
  while (true) {
    const int client = ::accept(listening_, nullptr, nullptr);
    if (client < 0) return;  // closed
    // Read afresh for each client under a short lock, so setIdleLimit() affects the next
    // connection, not the current one.
    const std::chrono::milliseconds idle = [this] {
      std::lock_guard lock(mutex_);
      return idleLimit_;
    }();
    // Splits the limit into seconds and microseconds: 1500 ms becomes 1 s and 500000 µs.
    timeval limit{static_cast<time_t>(idle.count() / 1000), static_cast<suseconds_t>(idle.count() % 1000 * 1000)};
    ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    {
      Session session(*this, client);
      session.run();
    }
    ::close(client);
  }
}

void SmtpServer::setIdleLimit(std::chrono::milliseconds limit) {
  std::lock_guard lock(mutex_);
  idleLimit_ = limit;
}

void SmtpServer::setListener(std::function<void(const SeenMail&)> listener) {
  std::lock_guard lock(mutex_);
  listener_ = std::move(listener);
}

std::vector<SeenMail> SmtpServer::mails() const {
  std::lock_guard lock(mutex_);
  return mails_;
}

std::vector<std::string> SmtpServer::passwordsInClear() const {
  std::lock_guard lock(mutex_);
  return passwordsInClear_;
}

namespace {

// The text of a header value: its folded lines joined, each
// "=?UTF-8?B?…?=" word decoded.
std::string headerValue(std::string_view value) {
  // Unfolding removes just the line breaks; the blank that began a continuation line stays as part
  // of the value.
  std::string unfolded;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\r' || value[i] == '\n') continue;
    unfolded += value[i];
  }
  std::string out;
  std::string_view rest = unfolded;
  constexpr std::string_view kStart = "=?UTF-8?B?";
  while (true) {
    const auto start = rest.find(kStart);
    if (start == std::string_view::npos) return out + std::string(rest);
    const auto end = rest.find("?=", start + kStart.size());
    // A word that is opened but not closed is kept as it stands.
    if (end == std::string_view::npos) return out + std::string(rest);
    std::string_view between = rest.substr(0, start);
    // Blanks between two encoded words are not part of the text.
    if (out.empty() || between.find_first_not_of(" \t") != std::string_view::npos) out += between;
    // With a word starting at 4 and its "?=" at 22, the payload is the 22 - 4 - 10 = 8 characters
    // from 14. A payload that does not decode becomes "?", and the rest of the value is still
    // read.
    out += text::decodeBase64(rest.substr(start + kStart.size(), end - start - kStart.size())).value_or("?");
    rest.remove_prefix(end + 2);
  }
}

}  // namespace

MailText readMail(const std::string& data) {
  // The first empty line parts headers from body. Without one, the whole text counts as headers
  // and the body is empty.
  const auto gap = data.find("\r\n\r\n");
  const std::string head = data.substr(0, gap);
  const std::string body = gap == std::string::npos ? "" : data.substr(gap + 4);
  MailText mail;
  bool base64 = false;
  // Each header: its first line and the lines after it that begin with a blank.
  std::size_t at = 0;
  while (at < head.size()) {
    std::size_t end = head.find("\r\n", at);
    // Moves `end` past each line break that is followed by a space or tab, so a folded header is
    // taken as one piece.
    while (end != std::string::npos && end + 2 < head.size() && (head[end + 2] == ' ' || head[end + 2] == '\t')) {
      end = head.find("\r\n", end + 2);
    }
    const std::string header = head.substr(at, end == std::string::npos ? std::string::npos : end - at);
    const auto colon = header.find(':');
    const std::string name = header.substr(0, colon);
    const std::string value = colon == std::string::npos ? "" : header.substr(colon + 1);
    if (name == "Subject") mail.subject = headerValue(value.substr(value.find_first_not_of(' ')));
    if (name == "Content-Transfer-Encoding" && value.find("base64") != std::string::npos) base64 = true;
    if (end == std::string::npos) break;
    at = end + 2;
  }
  if (!base64) {
    mail.body = body;
    return mail;
  }
  // Base64 bodies are wrapped into lines, so the breaks are taken out before decoding the body as
  // one piece.
  std::string packed;
  for (const char c : body) {
    if (c != '\r' && c != '\n') packed += c;
  }
  mail.body = text::decodeBase64(packed).value_or("(unreadable body)");
  return mail;
}

}  // namespace morvane::sandbox
