#include "sandbox/https_server.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <optional>
#include <stdexcept>

#include "sandbox/compression.h"

namespace morvane::sandbox {
namespace {

// The bytes read on the current connection, for the handler that answers it
// (httplib handles a connection on one thread, start to end).
thread_local std::string* t_rawRequest = nullptr;
// Set by a fault that ends its connection with a reset instead of a close.
thread_local bool t_resetAfterAnswer = false;
// The connection's start, and the place its request took in the record.
thread_local std::chrono::steady_clock::time_point t_connected;
thread_local std::optional<std::size_t> t_recordedPlace;

const std::string& gzipBomb() {
  static const std::string bomb = gzipCompress(std::string(std::size_t{40} << 20, '\0'));
  return bomb;
}

void replaceHeader(httplib::Response& response, const char* name, const char* value) {
  response.headers.erase(name);
  response.set_header(name, value);
}

// Replaces the whole answer with an uncompressed body.
void answerWith(httplib::Response& response, int status, const std::string& body, const char* type) {
  response.status = status;
  response.headers.erase("Content-Encoding");
  response.set_content(body, type);
}

// Spoils an answer that the handler made.
void spoil(Fault fault, httplib::Response& response) {
  switch (fault) {
    case Fault::None:
      return;
    case Fault::ResetMidBody: {
      const std::string half = response.body.substr(0, response.body.size() / 2);
      const std::size_t length = response.body.size() + 16;
      const std::string type = response.get_header_value("Content-Type");
      response.body.clear();
      response.set_content_provider(length, type, [half](std::size_t, std::size_t, httplib::DataSink& sink) {
        sink.write(half.data(), half.size());
        t_resetAfterAnswer = true;
        return false;
      });
      return;
    }
    case Fault::Stall:
      std::this_thread::sleep_for(std::chrono::duration<double>(kStallSeconds));
      return;
    case Fault::Html:
      answerWith(response, 200, "<html><head><title>502 Bad Gateway</title></head><body>nginx</body></html>",
                 "text/html");
      return;
    case Fault::Garbage:
      answerWith(response, 200, std::string("\x00\xff\xfe(({\x01\\u;);\x00", 13), "application/octet-stream");
      return;
    case Fault::ServerError:
      answerWith(response, 503, R"({"code":503,"msg":"服务繁忙，请稍后再试"})", "application/json");
      return;
    case Fault::TruncatedGzip: {
      const bool compressed = response.get_header_value("Content-Encoding") == "gzip";
      const std::string whole = compressed ? response.body : gzipCompress(response.body);
      replaceHeader(response, "Content-Encoding", "gzip");
      replaceHeader(response, "Content-Type", "application/octet-stream");  // not compressed again
      response.body = whole.substr(0, whole.size() / 2);
      return;
    }
    case Fault::GzipBomb:
      response.status = 200;
      replaceHeader(response, "Content-Encoding", "gzip");
      replaceHeader(response, "Content-Type", "application/octet-stream");
      response.body = gzipBomb();
      return;
  }
}

bool equalsIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// A TLS stream that keeps a copy of everything it reads.
class RecordingStream final : public httplib::Stream {
 public:
  RecordingStream(SSL* ssl, int socket, std::string& raw) : ssl_(ssl), socket_(socket), raw_(raw) {}

  bool is_readable() const override { return SSL_pending(ssl_) > 0 || wait(POLLIN); }
  bool is_writable() const override { return wait(POLLOUT); }
  ssize_t read(char* ptr, size_t size) override {
    if (SSL_pending(ssl_) == 0 && !wait(POLLIN)) return -1;
    const int n = SSL_read(ssl_, ptr, static_cast<int>(size));
    if (n <= 0) return -1;
    raw_.append(ptr, static_cast<size_t>(n));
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
  bool wait(short events) const {
    pollfd fd{socket_, events, 0};
    return ::poll(&fd, 1, 10000) > 0;
  }
  SSL* ssl_;
  int socket_;
  std::string& raw_;
};

}  // namespace

class HttpsServer::RecordingServer final : public httplib::SSLServer {
 public:
  RecordingServer(const ServerCertificate& certificate, HttpsServer& owner)
      : httplib::SSLServer(certificate.certFile.c_str(), certificate.keyFile.c_str()), owner_(owner) {}

 private:
  // One connection: the handshake, one request, close.
  bool process_and_close_socket(socket_t sock) override {
    t_connected = std::chrono::steady_clock::now();
    t_recordedPlace.reset();
    SSL* ssl = SSL_new(ssl_context());
    SSL_set_fd(ssl, sock);
    bool handled = false;
    if (SSL_accept(ssl) == 1) {
      if (owner_.resetConnections()) {
        linger abort{1, 0};
        ::setsockopt(sock, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
      } else {
        std::string raw;
        t_rawRequest = &raw;
        RecordingStream stream(ssl, sock, raw);
        bool closed = false;
        t_resetAfterAnswer = false;
        handled = process_request(stream, true, closed, [](httplib::Request&) {});
        t_rawRequest = nullptr;
        if (t_resetAfterAnswer) {
          linger abort{1, 0};
          ::setsockopt(sock, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
        } else {
          SSL_shutdown(ssl);
        }
        if (t_recordedPlace) owner_.answered(*t_recordedPlace, std::chrono::steady_clock::now());
      }
    }
    SSL_free(ssl);
    ::close(sock);
    return handled;
  }

  HttpsServer& owner_;
};

std::string RecordedRequest::header(const std::string& name) const {
  for (const auto& [key, value] : headers) {
    if (equalsIgnoringCase(key, name)) return value;
  }
  return "";
}

std::vector<std::string> RecordedRequest::headerNames() const {
  std::vector<std::string> names;
  for (const auto& header : headers) names.push_back(header.first);
  return names;
}

RecordedRequest parseRawRequest(const std::string& raw) {
  RecordedRequest request;
  const auto headEnd = raw.find("\r\n\r\n");
  const std::string head = raw.substr(0, headEnd);
  request.body = headEnd == std::string::npos ? "" : raw.substr(headEnd + 4);
  std::size_t lineStart = 0;
  bool first = true;
  while (lineStart <= head.size()) {
    auto lineEnd = head.find("\r\n", lineStart);
    if (lineEnd == std::string::npos) lineEnd = head.size();
    const std::string line = head.substr(lineStart, lineEnd - lineStart);
    lineStart = lineEnd + 2;
    if (first) {
      first = false;
      const auto space1 = line.find(' ');
      const auto space2 = line.rfind(' ');
      request.method = line.substr(0, space1);
      const std::string target = line.substr(space1 + 1, space2 - space1 - 1);
      const auto question = target.find('?');
      request.path = target.substr(0, question);
      request.rawQuery = question == std::string::npos ? "" : target.substr(question + 1);
      continue;
    }
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::string value = line.substr(colon + 1);
    value.erase(0, value.find_first_not_of(' '));
    request.headers.emplace_back(line.substr(0, colon), value);
  }
  return request;
}

HttpsServer::HttpsServer(const ServerCertificate& certificate)
    : server_(std::make_unique<RecordingServer>(certificate, *this)) {
  if (!server_->is_valid()) throw std::runtime_error("sandbox server: certificate not usable");
}

HttpsServer::~HttpsServer() {
  server_->stop();
  if (thread_.joinable()) thread_.join();
}

HttpsServer::Handler HttpsServer::recording(Handler handler) {
  return [this, handler = std::move(handler)](const httplib::Request& request, httplib::Response& response) {
    if (t_rawRequest != nullptr) {
      RecordedRequest recorded = parseRawRequest(*t_rawRequest);
      recorded.connected = t_connected;
      t_recordedPlace = record(std::move(recorded));
    }
    handler(request, response);
    Fault fault = Fault::None;
    {
      std::lock_guard lock(mutex_);
      if (faultMatches_ && faultMatches_(request)) fault = fault_;
    }
    spoil(fault, response);
  };
}

void HttpsServer::setFault(Fault fault, Matcher matches) {
  std::lock_guard lock(mutex_);
  fault_ = fault;
  faultMatches_ = fault == Fault::None ? Matcher{} : std::move(matches);
}

const char* faultName(Fault fault) {
  switch (fault) {
    case Fault::None:
      return "None";
    case Fault::ResetMidBody:
      return "ResetMidBody";
    case Fault::Stall:
      return "Stall";
    case Fault::Html:
      return "Html";
    case Fault::Garbage:
      return "Garbage";
    case Fault::ServerError:
      return "ServerError";
    case Fault::TruncatedGzip:
      return "TruncatedGzip";
    case Fault::GzipBomb:
      return "GzipBomb";
  }
  return "?";
}

void HttpsServer::get(const std::string& pattern, Handler handler) {
  server_->Get(pattern, recording(std::move(handler)));
}

void HttpsServer::post(const std::string& pattern, Handler handler) {
  server_->Post(pattern, recording(std::move(handler)));
}

void HttpsServer::start() {
  socket_t listening = -1;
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
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  while (!server_->is_running()) std::this_thread::yield();
}

std::size_t HttpsServer::record(RecordedRequest request) {
  std::lock_guard lock(mutex_);
  requests_.push_back(std::move(request));
  return requests_.size() - 1;
}

void HttpsServer::answered(std::size_t place, std::chrono::steady_clock::time_point at) {
  std::lock_guard lock(mutex_);
  // The record may have been cleared while the answer was on its way.
  if (place < requests_.size()) requests_[place].answered = at;
}

std::vector<RecordedRequest> HttpsServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void HttpsServer::clearRequests() {
  std::lock_guard lock(mutex_);
  requests_.clear();
}

}  // namespace morvane::sandbox
