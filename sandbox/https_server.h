// A loopback HTTPS server (cpp-httplib over OpenSSL) for the sandbox world:
// real TLS with a certificate of the throwaway authority, one request per
// connection, routes registered by its owner. The tests put a ServerTap
// around it (their request recorder and faults); the sandbox program puts
// none.
#pragma once

#include <httplib.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "sandbox/authority.h"

namespace morvane::sandbox {

// What may watch and change a server's traffic. Called on the server's
// threads, one connection each: implementations lock their own state.
class ServerTap {
 public:
  virtual ~ServerTap() = default;
  // A connection whose handshake is done: true cuts it at once with a reset.
  virtual bool cutsConnection() = 0;
  // A request, its bytes exactly as they arrived, before its handler runs;
  // `connected` is when its connection was taken up. Gives a token for the
  // calls that follow.
  virtual std::size_t arrived(const std::string& raw, std::chrono::steady_clock::time_point connected) = 0;
  // The handler has answered: the answer may be changed. True ends the
  // connection with a reset after the answer instead of a close.
  virtual bool answering(std::size_t token, const httplib::Request& request, httplib::Response& response) = 0;
  // The answer has been sent.
  virtual void sent(std::size_t token, std::chrono::steady_clock::time_point at) = 0;
};

class HttpsServer {
 public:
  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

  explicit HttpsServer(const ServerCertificate& certificate = throwawayAuthority().trusted);
  ~HttpsServer();
  HttpsServer(const HttpsServer&) = delete;
  HttpsServer& operator=(const HttpsServer&) = delete;

  void get(const std::string& pattern, Handler handler);
  void post(const std::string& pattern, Handler handler);
  void put(const std::string& pattern, Handler handler);
  // A POST whose form body may pass the 8 KB that cpp-httplib reads as a
  // form: the handler gets the body whole, unparsed.
  void postLongForm(const std::string& pattern, Handler handler);
  // Starts answering on 127.0.0.1 at a free port.
  void start();

  int port() const { return port_; }
  // "127.0.0.1:port": the form the endpoint overrides take.
  std::string hostPort() const { return "127.0.0.1:" + std::to_string(port_); }
  std::string baseUrl() const { return "https://" + hostPort(); }

  // Puts a tap around the server (nullptr: none) for the connections taken
  // up from now on, and waits until no connection uses the one before: a tap
  // may go once it has been taken off.
  void setTap(ServerTap* tap);

 private:
  class TlsServer;
  static Handler tapped(Handler handler);
  // The tap for one connection, held until releaseTap().
  ServerTap* acquireTap();
  void releaseTap();

  std::unique_ptr<TlsServer> server_;
  std::thread thread_;
  int port_ = 0;
  std::mutex tapMutex_;
  std::condition_variable tapReleased_;
  ServerTap* tap_ = nullptr;  // guarded by tapMutex_
  int tapUsers_ = 0;          // connections holding a tap; guarded by tapMutex_
};

}  // namespace morvane::sandbox
