/*
 * Both signers join the timestamp and the secret with a newline and hand the result to one
 * HMAC-SHA256 helper; they differ in whether that joined text serves as the message or as the key.
 */
#include "push/signatures.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include "text/base64.h"

namespace morvane::push {
namespace {

std::string hmacSha256Base64(const std::string& key, const std::string& message) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(message.data()),
       message.size(), digest, &length);
  // The digest is raw bytes that may contain zeros, so its length is passed explicitly.
  return text::encodeBase64(std::string_view(reinterpret_cast<const char*>(digest), length));
}

}  // namespace

std::string dingTalkSign(const std::string& secret, long long timestampMilliseconds) {
  return hmacSha256Base64(secret, std::to_string(timestampMilliseconds) + "\n" + secret);
}

std::string feishuSign(const std::string& secret, long long timestampSeconds) {
  return hmacSha256Base64(std::to_string(timestampSeconds) + "\n" + secret, "");
}

}  // namespace morvane::push
