/*
 * Runs an HTTPS server on a loopback port, handling one request per connection, and lets a
 * ServerTap observe or disturb the traffic. TlsServer takes the tap when a connection arrives,
 * does the handshake and reads through TlsStream, which copies the decrypted bytes. Wrapped route
 * handlers then report the request to the tap and learn how the connection should end. The two
 * sides meet only through thread-local variables, so a handler must run on its connection's
 * thread. Routes and the tap belong to HttpsServer, which also owns the listening thread.
 */
#include "sandbox/https_server.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <stdexcept>

namespace morvane::sandbox {
namespace {

// What the current connection's handler tells its connection code (httplib
// handles a connection on one thread, start to end): the bytes read, when
// the connection was taken up, the tap's token, and whether to end with a
// reset.
thread_local ServerTap* t_tap = nullptr;
thread_local std::string* t_rawRequest = nullptr;
thread_local std::chrono::steady_clock::time_point t_connected;
// Empty until a wrapped handler has run; a request that matches no route leaves it empty, and the
// tap then gets no sent call.
thread_local std::optional<std::size_t> t_token;
thread_local bool t_resetAfterAnswer = false;

// Lingering for zero seconds makes the later close send a reset and discard unsent data, so this
// must run before the close.
void cutWithReset(int socket) {
  linger abort{1, 0};
  ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
}

// A TLS stream; while a tap watches, it keeps a copy of everything it reads.
class TlsStream final : public httplib::Stream {
 public:
  TlsStream(SSL* ssl, int socket, std::string* raw) : ssl_(ssl), socket_(socket), raw_(raw) {}

  // Bytes that OpenSSL has already decrypted no longer show up on the socket, so poll alone could
  // wait for data that is already here.
  bool is_readable() const override { return SSL_pending(ssl_) > 0 || wait(POLLIN); }
  bool is_writable() const override { return wait(POLLOUT); }
  ssize_t read(char* ptr, size_t size) override {
    if (SSL_pending(ssl_) == 0 && !wait(POLLIN)) return -1;
    const int n = SSL_read(ssl_, ptr, static_cast<int>(size));
    if (n <= 0) return -1;
    if (raw_ != nullptr) raw_->append(ptr, static_cast<size_t>(n));
    return n;
  }
  ssize_t write(const char* ptr, size_t size) override {
    const int n = SSL_write(ssl_, ptr, static_cast<int>(size));
    return n <= 0 ? -1 : n;
  }
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    ip = "127.0.0.1";
    port = 0;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    ip = "127.0.0.1";
    port = 0;
  }
  socket_t socket() const override { return socket_; }

 private:
  // Waits up to ten seconds; a timeout (0) and an error (-1) both count as not ready.
  bool wait(short events) const {
    pollfd fd{socket_, events, 0};
    return ::poll(&fd, 1, 10000) > 0;
  }
  SSL* ssl_;
  int socket_;
  std::string* raw_;
};

}  // namespace

class HttpsServer::TlsServer final : public httplib::SSLServer {
 public:
  TlsServer(const ServerCertificate& certificate, HttpsServer& owner)
      : httplib::SSLServer(certificate.certFile.c_str(), certificate.keyFile.c_str()), owner_(owner) {}

 private:
  // One connection: the handshake, one request, close.
  bool process_and_close_socket(socket_t sock) override {
    t_connected = std::chrono::steady_clock::now();
    t_token.reset();
    // Taken once and used to the end, so a setTap call midway cannot switch taps under this
    // connection.
    ServerTap* tap = owner_.acquireTap();
    t_tap = tap;
    SSL* ssl = SSL_new(ssl_context());
    SSL_set_fd(ssl, sock);
    bool handled = false;
    if (SSL_accept(ssl) == 1) {
      // The handshake has succeeded by now, so the client sees a reset on an established TLS
      // connection before any answer.
      if (tap != nullptr && tap->cutsConnection()) {
        cutWithReset(sock);
      } else {
        std::string raw;
        t_rawRequest = tap != nullptr ? &raw : nullptr;
        TlsStream stream(ssl, sock, t_rawRequest);
        bool closed = false;
        t_resetAfterAnswer = false;
        // The true asks httplib to close after this answer, so no second request is awaited.
        handled = process_request(stream, true, closed, [](httplib::Request&) {});
        // raw is about to go out of scope, so the thread must not keep a pointer to it.
        t_rawRequest = nullptr;
        if (t_resetAfterAnswer) {
          cutWithReset(sock);
        } else {
          SSL_shutdown(ssl);
        }
        if (tap != nullptr && t_token) tap->sent(*t_token, std::chrono::steady_clock::now());
      }
    }
    SSL_free(ssl);
    ::close(sock);
    t_tap = nullptr;
    // Comes last, after the final use of tap: from here a waiting setTap may return and its caller
    // may destroy the old tap.
    if (tap != nullptr) owner_.releaseTap();
    return handled;
  }

  HttpsServer& owner_;
};

HttpsServer::HttpsServer(const ServerCertificate& certificate)
    : server_(std::make_unique<TlsServer>(certificate, *this)) {
  if (!server_->is_valid()) throw std::runtime_error("sandbox server: certificate not usable");
}

HttpsServer::~HttpsServer() {
  // stop makes listen_after_bind return, which lets the join finish. If start was never called
  // there is no thread to join.
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

HttpsServer::Handler HttpsServer::tapped(Handler handler) {
  // The thread-locals are read when a request arrives, not when the route is registered. The token
  // from arrived links the later answering and sent calls to the same request.
  return [handler = std::move(handler)](const httplib::Request& request, httplib::Response& response) {
    ServerTap* tap = t_tap;
    if (tap != nullptr && t_rawRequest != nullptr) t_token = tap->arrived(*t_rawRequest, t_connected);
    handler(request, response);
    if (tap != nullptr && t_token) t_resetAfterAnswer = tap->answering(*t_token, request, response);
  };
}

void HttpsServer::setTap(ServerTap* tap) {
  std::unique_lock lock(tapMutex_);
  tap_ = tap;
  // Blocks until no connection holds a tap, so after setTap(nullptr) the old one can be destroyed.
  // Calling this from a handler on a tapped connection would wait for itself forever.
  tapReleased_.wait(lock, [this] { return tapUsers_ == 0; });
}

ServerTap* HttpsServer::acquireTap() {
  std::lock_guard lock(tapMutex_);
  // Only a non-null tap is counted, matching the caller, which releases only when it received one.
  if (tap_ != nullptr) ++tapUsers_;
  return tap_;
}

void HttpsServer::releaseTap() {
  std::lock_guard lock(tapMutex_);
  if (--tapUsers_ == 0) tapReleased_.notify_all();
}

void HttpsServer::get(const std::string& pattern, Handler handler) {
  server_->Get(pattern, tapped(std::move(handler)));
}

void HttpsServer::post(const std::string& pattern, Handler handler) {
  server_->Post(pattern, tapped(std::move(handler)));
}

void HttpsServer::put(const std::string& pattern, Handler handler) {
  server_->Put(pattern, tapped(std::move(handler)));
}

void HttpsServer::postLongForm(const std::string& pattern, Handler handler) {
  server_->Post(pattern,
                [handler = tapped(std::move(handler))](const httplib::Request& request, httplib::Response& response,
                                                       const httplib::ContentReader& reader) {
                  // With a content reader, httplib hands over the body in pieces and leaves
                  // request.body empty. The request is const, so a copy collects the pieces, and
                  // the wrapped handler runs once the body has been read, when the tap's raw copy
                  // holds it too.
                  httplib::Request whole = request;
                  reader([&whole](const char* data, std::size_t length) {
                    whole.body.append(data, length);
                    return true;
                  });
                  handler(whole, response);
                });
}

void HttpsServer::start() {
  socket_t listening = -1;
  // The hook runs while the socket is being bound and is how its descriptor is obtained for the
  // second listen call.
  server_->set_socket_options([&listening](socket_t socket) {
    httplib::default_socket_options(socket);
    listening = socket;
  });
  port_ = server_->bind_to_any_port("127.0.0.1");
  server_->set_socket_options(httplib::default_socket_options);  // the hook above refers to a local
  if (port_ <= 0) throw std::runtime_error("sandbox server: no free port");
  // cpp-httplib listens with a queue of five, fixed in the compiled library;
  // hundreds of accounts connect at once in concurrent mode, and a full
  // queue would drop their connections. Listening again only lengthens it.
  if (listening >= 0) ::listen(listening, SOMAXCONN);
  // listen_after_bind blocks until stop, hence the separate thread. start returns only once the
  // server reports running, so callers can connect straight away.
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  while (!server_->is_running()) std::this_thread::yield();
}

}  // namespace morvane::sandbox
