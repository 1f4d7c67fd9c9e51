#include "push/signatures.h"

#include <gtest/gtest.h>

namespace morvane::push {
namespace {

// The expected values were computed apart from this code, with Python's
// hmac, hashlib and base64 modules, following each service's documentation.
TEST(SignaturesTest, EachBotSignsAsItsDocumentationComputes) {
  struct Case {
    std::string (*sign)(const std::string&, long long);
    std::string secret;
    long long timestamp;
    std::string expected;
  };
  const Case cases[] = {
      {dingTalkSign, "SECdemo-dingtalk-secret", 1765888496123, "M1a+yTqDLHRiYScWiHNjJgrT9ZnS+EMBMvQ0LRs6GMc="},
      {dingTalkSign, "秘密", 1765888496123, "umoK37hC8FsuC8HRN2pmzeVaZfEXBuGxL1wPfzQI050="},
      {feishuSign, "demo-feishu-secret", 1765888496, "iS11YOx7+Hav/GbHKFcGYgXgzTCTEma09+Xhyv29zgU="},
      {feishuSign, "秘密", 1765888496, "uS3pjHSVfK0leYMhdsoyh/Fi6PLWoWRfpCIvdWXFt2A="},
  };
  for (const Case& c : cases) EXPECT_EQ(c.sign(c.secret, c.timestamp), c.expected) << c.secret;
}

}  // namespace
}  // namespace morvane::push
