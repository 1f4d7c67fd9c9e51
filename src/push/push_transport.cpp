#include "push/push_transport.h"

#include <algorithm>
#include <utility>

#include "text/ascii.h"

namespace morvane::push {
namespace {

// Why the service looks briefly away, or nothing. A 503 that names its
// wait is a refusal as too fast, which dispatch waits out itself.
std::string awayBecause(const net::HttpResult& result) {
  if (result.connectionRefused) return "连接被拒绝";
  if (!result.response || result.response->retryAfter) return {};
  const long status = result.response->status;
  if (status == 502 || status == 503 || status == 504) return "HTTP " + std::to_string(status);
  return {};
}

}  // namespace

net::HttpResult PushTransport::send(const net::HttpRequest& request) {
  net::HttpRequest named = request;
  const bool hasAgent = std::any_of(named.headers.begin(), named.headers.end(), [](const auto& header) {
    return text::equalsIgnoringAsciiCase(header.first, "User-Agent");
  });
  if (!hasAgent && !userAgent_.empty()) named.headers.emplace_back("User-Agent", userAgent_);
  net::HttpResult result = http_.send(named);
  const std::string away = awayBecause(result);
  if (!away.empty() && paused_ + kRepeatPause <= budget_) {
    console_.print(label_ + "：服务暂时不可用（" + away + "），" + std::to_string(static_cast<int>(kRepeatPause)) +
                   " 秒后重试一次");
    clock_.sleep(kRepeatPause);
    paused_ += kRepeatPause;
    result = http_.send(named);
  }
  timedOut_ = timedOut_ || result.timedOut;
  return result;
}

}  // namespace morvane::push
