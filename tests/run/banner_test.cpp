#include "run/banner.h"

#include <gtest/gtest.h>

#include <string>

#include "settings/version.h"

namespace morvane::run {
namespace {

TEST(BannerTest, TheBannerIsSevenLinesOfFixedWidth) {
  const std::string banner = scriptHeader(settings::kVersion);
  EXPECT_EQ(banner,
            "\n════════════════════════════════════════\n"
            "║                                      ║\n"
            "║            M o r v a n e             ║\n"
            "║                                      ║\n"
            "════════════════════════════════════════\n"
            "@Version: " +
                std::string(settings::kVersion));
}

}  // namespace
}  // namespace morvane::run
