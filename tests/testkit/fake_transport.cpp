#include "testkit/fake_transport.h"

#include <utility>

namespace morvane::testkit {

net::HttpResult FakeTransport::answered(std::string body, long status) {
  return {net::HttpResponse{status, std::move(body), std::nullopt}, "", false};
}

net::HttpResult FakeTransport::failed(std::string error) { return {std::nullopt, std::move(error)}; }

void FakeTransport::answerWith(Answer answer) {
  std::lock_guard lock(mutex_);
  answer_ = std::move(answer);
}

void FakeTransport::answerAll(std::string body) {
  answerWith([body = std::move(body)](const net::HttpRequest&) { return answered(body); });
}

void FakeTransport::keepRequests(bool keep) {
  std::lock_guard lock(mutex_);
  keep_ = keep;
}

net::HttpResult FakeTransport::send(const net::HttpRequest& request) {
  Answer answer;
  {
    std::lock_guard lock(mutex_);
    if (keep_) requests_.push_back(request);
    // A copy, so answerWith() on another thread cannot destroy the function while this call is
    // still running it.
    answer = answer_;
  }
  // Answered outside the lock: an answer may take its time, or send again.
  return answer ? answer(request) : answered("");
}

std::vector<net::HttpRequest> FakeTransport::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void FakeTransport::forgetRequests() {
  std::lock_guard lock(mutex_);
  requests_.clear();
}

}  // namespace morvane::testkit
