/*
 * Checks base64 against known pairs in both directions, and that header text is turned into an
 * encoded word only when it has to be.
 */
#include "text/base64.h"

#include <gtest/gtest.h>

#include "text/encoded_word.h"

namespace morvane::text {
namespace {

// RFC 4648's test vectors, both ways.
TEST(Base64Test, EncodesAndDecodesTheStandardVectors) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {"\xff\xfe", "//4="},
  };
  for (const auto& [bytes, encoded] : cases) {
    EXPECT_EQ(encodeBase64(bytes), encoded);
    EXPECT_EQ(decodeBase64(encoded), bytes);
  }
}

TEST(EncodedWordTest, OnlyTextAHeaderCannotCarryIsEncoded) {
  EXPECT_EQ(headerText("Morvane report"), "Morvane report");
  EXPECT_EQ(headerText("京东开卡"), "=?UTF-8?B?5Lqs5Lic5byA5Y2h?=");
  // A line break forces encoding, so a value cannot start a header line of its own.
  EXPECT_EQ(headerText("a\r\nInjected: 1"), "=?UTF-8?B?YQ0KSW5qZWN0ZWQ6IDE=?=");
  // Plain ASCII that begins like an encoded word is encoded too, or a reader could take it for
  // one.
  EXPECT_EQ(headerText("=?looks encoded?="), "=?UTF-8?B?PT9sb29rcyBlbmNvZGVkPz0=?=");
}

}  // namespace
}  // namespace morvane::text
