// The signatures of the signing bots, from their documentation: HMAC-SHA256
// with the user's secret, as Base64 (the caller encodes it for an address).
// Pure functions.
#pragma once

#include <string>

namespace morvane::push {

// DingTalk: the key is the secret, the message "<timestamp in ms>\n<secret>".
std::string dingTalkSign(const std::string& secret, long long timestampMilliseconds);

// Feishu / Lark: the key is "<timestamp in s>\n<secret>", the message empty.
std::string feishuSign(const std::string& secret, long long timestampSeconds);

}  // namespace morvane::push
