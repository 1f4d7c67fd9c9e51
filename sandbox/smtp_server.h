// A loopback SMTP server for the sandbox world: TLS from the start (as on
// port 465) or after STARTTLS (as on 587), with a certificate of the
// throwaway authority; or, to prove that a client refuses it, one that
// offers no STARTTLS and takes a login in clear. It takes AUTH PLAIN and
// LOGIN with any user and one password, and records every message it
// accepts. One connection at a time, on its own thread.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sandbox/authority.h"

namespace morvane::sandbox {

enum class SmtpMode { ImplicitTls, StartTls, PlainOnly };

struct SeenMail {
  std::string user;  // the login
  std::string from;
  std::vector<std::string> to;
  std::string data;  // the message as it arrived, dot-stuffing undone
};

class SmtpServer {
 public:
  explicit SmtpServer(SmtpMode mode, const ServerCertificate& certificate = throwawayAuthority().trusted);
  ~SmtpServer();
  SmtpServer(const SmtpServer&) = delete;
  SmtpServer& operator=(const SmtpServer&) = delete;

  // "127.0.0.1:port".
  std::string hostPort() const { return "127.0.0.1:" + std::to_string(port_); }
  // Called on the server's thread for every message accepted.
  void setListener(std::function<void(const SeenMail&)> listener);
  std::vector<SeenMail> mails() const;
  // What a login heard in clear would have given away: the passwords sent
  // before TLS (PlainOnly).
  std::vector<std::string> passwordsInClear() const;
  // How long a connection may be silent before the server closes it (10 s
  // unless set): a TLS server that a client greets in clear waits this long
  // for a handshake that never comes.
  void setIdleLimit(std::chrono::milliseconds limit);

  // The password every login must give.
  static constexpr const char* kPassword = "smtp-sandbox-password";
  // A message above this is refused (552), as servers limit their size.
  static constexpr std::size_t kMaxMessageBytes = 1 << 20;

 private:
  class Session;
  void serve();

  const SmtpMode mode_;
  void* context_ = nullptr;  // SSL_CTX
  int listening_ = -1;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::function<void(const SeenMail&)> listener_;  // guarded by mutex_
  std::vector<SeenMail> mails_;                    // guarded by mutex_
  std::vector<std::string> passwordsInClear_;      // guarded by mutex_
  std::chrono::milliseconds idleLimit_{10000};     // guarded by mutex_
  std::thread thread_;
};

// The subject (RFC 2047 words decoded) and the text (Base64 or 8-bit body
// decoded) of a message as SmtpServer records it.
struct MailText {
  std::string subject;
  std::string body;
};
MailText readMail(const std::string& data);

}  // namespace morvane::sandbox
