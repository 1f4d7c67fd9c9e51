/*
 * Records the requests a loopback server receives and alters the answers it gives. For one
 * request, arrived() parses and stores the raw bytes and returns the record's index as a token,
 * answering() runs the rewriter and then the fault over the handler's answer, and sent() uses the
 * token to stamp the time. Tests change settings and read the record while server threads work, so
 * one mutex guards both.
 */
#include "testkit/wire_tap.h"

#include <thread>

#include "sandbox/compression.h"
#include "text/ascii.h"

namespace morvane::testkit {
namespace {

using sandbox::gzipCompress;

// Compressed once, on first use, and then shared: initialising a local static is thread-safe, so
// several server threads may ask at the same time.
const std::string& gzipBomb() {
  static const std::string bomb = gzipCompress(std::string(std::size_t{40} << 20, '\0'));
  return bomb;
}

// set_header() adds to a multimap, so without the erase the old value would be sent beside the new
// one.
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
      // Announcing 16 bytes more than the body holds makes the answer fall short even when the
      // body is empty. A 100-byte body is announced as 116 bytes and stops after 50.
      const std::size_t length = response.body.size() + 16;
      const std::string type = response.get_header_value("Content-Type");
      response.body.clear();
      // The provider runs after this function has returned, so it holds its own copy of `half`.
      // Returning false ends the transfer early.
      response.set_content_provider(length, type, [half](std::size_t, std::size_t, httplib::DataSink& sink) {
        sink.write(half.data(), half.size());
        return false;
      });
      return;
    }
    case Fault::Stall:
      // Only delays: after the wait the handler's answer goes out unchanged.
      std::this_thread::sleep_for(std::chrono::duration<double>(kStallSeconds));
      return;
    case Fault::Html:
      answerWith(response, 200, "<html><head><title>502 Bad Gateway</title></head><body>nginx</body></html>",
                 "text/html");
      return;
    case Fault::Garbage:
      // The length is passed because the bytes begin with a zero, where a plain C string would
      // already end.
      answerWith(response, 200, std::string("\x00\xff\xfe(({\x01\\u;);\x00", 13), "application/octet-stream");
      return;
    case Fault::ServerError:
      answerWith(response, 503, R"({"code":503,"msg":"服务繁忙，请稍后再试"})", "application/json");
      return;
    case Fault::TruncatedGzip: {
      const bool compressed = response.get_header_value("Content-Encoding") == "gzip";
      // An answer that is already gzip is cut as it is and a plain one is compressed first, so the
      // client gets the first half of a valid stream either way.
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

}  // namespace

std::string RecordedRequest::header(const std::string& name) const {
  for (const auto& [key, value] : headers) {
    if (text::equalsIgnoringAsciiCase(key, name)) return value;
  }
  return "";
}

// Names keep their order, letter case and repetitions, so a test can compare them with exactly
// what was sent.
std::vector<std::string> RecordedRequest::headerNames() const {
  std::vector<std::string> names;
  for (const auto& header : headers) names.push_back(header.first);
  return names;
}

// The first empty line parts head from body; without one, the whole text is the head and the body
// is empty.
RecordedRequest parseRawRequest(const std::string& raw) {
  RecordedRequest request;
  const auto headEnd = raw.find("\r\n\r\n");
  const std::string head = raw.substr(0, headEnd);
  request.body = headEnd == std::string::npos ? "" : raw.substr(headEnd + 4);
  std::size_t lineStart = 0;
  bool first = true;
  while (lineStart <= head.size()) {
    auto lineEnd = head.find("\r\n", lineStart);
    // The head's last line has no break of its own. Ending it at head.size() puts the next
    // lineStart two past the end, which stops the loop.
    if (lineEnd == std::string::npos) lineEnd = head.size();
    const std::string line = head.substr(lineStart, lineEnd - lineStart);
    lineStart = lineEnd + 2;
    if (first) {
      first = false;
      const auto space1 = line.find(' ');
      // The first and last spaces bound the target: "GET /client.action?a=1 HTTP/1.1" gives the
      // method GET, the path /client.action and the query a=1, with nothing percent-decoded.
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
    // For a value of nothing but spaces the search gives npos, and erase() then empties it.
    value.erase(0, value.find_first_not_of(' '));
    request.headers.emplace_back(line.substr(0, colon), value);
  }
  return request;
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

WireTap::WireTap(sandbox::HttpsServer& server) : server_(server) { server_.setTap(this); }

// The server must let go of the tap before the mutex and the record are destroyed.
WireTap::~WireTap() { server_.setTap(nullptr); }

void WireTap::setFault(Fault fault, Matcher matches) {
  std::lock_guard lock(mutex_);
  fault_ = fault;
  // An empty matcher means that no faults are on; answering() tests for it before the call.
  faultMatches_ = fault == Fault::None ? Matcher{} : std::move(matches);
}

void WireTap::setRewriter(Rewriter rewriter) {
  std::lock_guard lock(mutex_);
  rewriter_ = std::move(rewriter);
}

std::size_t WireTap::arrived(const std::string& raw, std::chrono::steady_clock::time_point connected) {
  RecordedRequest request = parseRawRequest(raw);
  request.connected = connected;
  // The push and the index share one lock, so two requests arriving together cannot get the same
  // token.
  std::lock_guard lock(mutex_);
  requests_.push_back(std::move(request));
  return requests_.size() - 1;
}

bool WireTap::answering(std::size_t, const httplib::Request& request, httplib::Response& response) {
  Fault fault = Fault::None;
  Rewriter rewriter;
  {
    std::lock_guard lock(mutex_);
    // The matcher runs under the lock, which is not recursive, so it must not call the tap's own
    // locking methods. The rewriter is copied and called after the lock is released, as is the
    // fault, so a stall does not block other requests.
    if (faultMatches_ && faultMatches_(request)) fault = fault_;
    rewriter = rewriter_;
  }
  if (rewriter) rewriter(request, response);
  spoil(fault, response);
  return fault == Fault::ResetMidBody;
}

void WireTap::sent(std::size_t token, std::chrono::steady_clock::time_point at) {
  std::lock_guard lock(mutex_);
  // The record may have been cleared while the answer was on its way.
  if (token < requests_.size()) requests_[token].answered = at;
}

// Returns a copy, which the caller can go through while more requests arrive.
std::vector<RecordedRequest> WireTap::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void WireTap::clearRequests() {
  std::lock_guard lock(mutex_);
  requests_.clear();
}

}  // namespace morvane::testkit
