// The join call and the reading of its result. Called by the walk from both
// workers and concurrent tasks; keeps no state between requests.
#pragma once

#include <optional>
#include <string>

#include "console/console.h"
#include "net/http_client.h"
#include "platform/client.h"

namespace morvane::platform {

inline constexpr int kJoinChannel = 208;

// Joins with `headers` (the joining account's cookie). The answer's text, or
// nullopt with `error` set (a console line) when the request failed.
std::optional<std::string> bindWithVender(const PlatformClient& client, const std::string& venderId,
                                          const std::string& shopId, long long activityId, int channel,
                                          const net::Headers& headers, std::string& error);

struct JoinResult {
  // Set when the answer held a result; `joined` only for busiCode "0".
  std::optional<std::string> busiCode;
  bool joined = false;
  // Set when the answer could not be read; the caller prints it.
  std::string failure;
};

// Reads the join answer and prints its lines for account number `accountNumber`.
JoinResult getResult(console::Console& console, const std::optional<std::string>& resulttxt,
                     const std::string& userName, int accountNumber);

}  // namespace morvane::platform
