// The HTTPS transport: one request in, the answer's text (whatever its
// status) or a failure description out. Only https addresses are sent (but
// for a request that allows plain HTTP to a literal loopback or private
// address: a server on the user's own network), and redirects are followed
// only to https addresses, and only to the same origin unless the request
// says otherwise (see Redirects). Header names and values never hold a
// line break. Every request verifies the
// server's certificate, opens a fresh connection and TLS session, sends exactly the
// given headers in the given order (nothing of its own beyond what HTTP/1.1
// requires: Content-Length for a body, a Host only when none is given),
// follows redirects and decodes compressed bodies. Implementations are safe
// to call from any number of threads at once.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace morvane::net {

enum class Method { Get, Post, Put };

// Whether a request may travel in clear to a server on the user's own
// network ("http://" and a literal loopback or private-range IP address).
enum class PlainHttp { Refused, ToPrivateAddresses };

using Headers = std::vector<std::pair<std::string, std::string>>;

// Where a request may be sent again when its server answers with a redirect.
enum class Redirects {
  // Only to the same origin (scheme, host and port), and from plain HTTP to
  // HTTPS on the same host name at any port; any other redirect fails,
  // naming its status. Whatever the status (301, 302, 303, 307, 308), the
  // request is sent again as it was, method and body included: an answer
  // is never that of another request. Headers that carry tokens and keys,
  // which libcurl would pass on, never reach another server. Pushes go
  // this way.
  SameOrigin,
  // To any https address (the platform's pages, the maker's documents).
  AnyHttps,
};

struct HttpRequest {
  Method method = Method::Get;
  // The full address. Characters that may not stand in an address (blanks,
  // non-ASCII, control characters) are percent-encoded by the client;
  // reserved characters and existing escapes pass unchanged.
  std::string url;
  Headers headers;   // sent exactly, in this order
  std::string body;  // POST and PUT only
  PlainHttp plainHttp = PlainHttp::Refused;
  Redirects redirects = Redirects::SameOrigin;
  double timeoutSeconds = 60;
  // The longest answer taken, once decoded; a longer one fails the request.
  // 0: the transport's own cap.
  std::size_t maxAnswerBytes = 0;
  std::string proxy;  // "host:port" of an HTTP proxy; empty: none
  // "user:password" for the proxy (Basic); empty: none. Never printed.
  std::string proxyCredentials;
  // When set, polled every few tenths of a second while the request is in
  // flight; true ends it at once as a failure. Empty: the request runs to its
  // end or its time limit.
  std::function<bool()> cancelled;
};

struct HttpResponse {
  long status = 0;
  std::string body;  // decoded
  // The wait its Retry-After header names, in seconds (given as seconds or
  // as an HTTP date, counted from now); none when it names none, or none
  // still to come.
  std::optional<double> retryAfter;
};

struct HttpResult {
  std::optional<HttpResponse> response;
  // Console-ready. Never holds the address's path or query, the headers or
  // the body (where cookies, tokens and keys travel); it may name the host.
  std::string error;
  // The request failed at its time limit: the server took it, or never
  // answered, and said nothing in time.
  bool timedOut = false;
  // No server took the connection: nothing of the request was sent.
  bool connectionRefused = false;
};

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  virtual HttpResult send(const HttpRequest& request) = 0;
};

// True when the address starts with "https://" (the scheme in any letter case).
bool isHttpsAddress(std::string_view url);

// The address as a line may show it: without its query and fragment, which
// may carry a key, and without a user part ("user:password@"), in printable
// characters.
std::string shownAddress(std::string_view url);

// True for "http://" and a host that is a literal IPv4 address in
// 127.0.0.0/8, 10.0.0.0/8, 172.16.0.0/12 or 192.168.0.0/16, or "[::1]" or an
// IPv6 address in fc00::/7, with no user part. Names never qualify: what a
// name points at can change.
bool isPrivateHttpAddress(std::string_view url);

}  // namespace morvane::net
