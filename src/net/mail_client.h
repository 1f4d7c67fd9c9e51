// Mail through the user's SMTP server: one message in, whether the server
// accepted it (its 250 after the message) or a failure description out. The
// connection is always encrypted, from the start (implicit TLS) or after
// STARTTLS, which is then required: a server that offers no STARTTLS gets
// nothing, never the password. The server's certificate is verified as for
// every HTTPS request. Implementations are safe from any thread.
#pragma once

#include <string>
#include <vector>

namespace morvane::net {

enum class MailSecurity { ImplicitTls, StartTls };

struct MailRequest {
  std::string host;  // "host:port"
  MailSecurity security = MailSecurity::ImplicitTls;
  std::string user;      // the login, usually the sender's address
  std::string password;  // never printed
  std::string from;      // the envelope sender's address
  std::vector<std::string> to;
  std::string message;  // the whole message: headers, blank line, body; CRLF line ends
  double timeoutSeconds = 60;
};

struct MailResult {
  bool sent = false;
  // Console-ready when not sent; never holds the password or the message.
  std::string error;
  // The server said anything in SMTP (its greeting at least). A server that
  // speaks TLS from the start says nothing to a client that waits for its
  // greeting in clear.
  bool answered = false;
};

class MailClient {
 public:
  virtual ~MailClient() = default;
  virtual MailResult send(const MailRequest& request) = 0;
};

}  // namespace morvane::net
