#include "run/settings_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>

#include "testkit/environment_map.h"
#include "testkit/temp_dir.h"

namespace morvane::run {
namespace {

class SettingsCheckTest : public ::testing::Test {
 protected:
  SettingsCheckTest() : previousFolder_(std::filesystem::current_path()) {}
  ~SettingsCheckTest() override { std::filesystem::current_path(previousFolder_); }

  // --check in the folder with these variables: what it printed, and the
  // cause it ends with.
  console::ExitCause check(const std::map<std::string, std::string>& variables) {
    std::ostringstream quiet;
    std::istringstream none;
    console::Console reading(quiet, none);
    const settings::SettingsReport report =
        settings::reportSettings((dir_.path() / "morvane").string(), testkit::environmentOf(variables), reading);
    out_.str("");
    return checkSettings(report, console_);
  }
  bool said(const std::string& line) const { return out_.str().find(line + "\n") != std::string::npos; }

  std::filesystem::path previousFolder_;
  testkit::TempDir dir_;
  std::ostringstream out_;
  std::istringstream in_;
  console::Console console_{out_, in_};
};

// Each value says where it came from: the file, a variable, the design's
// default for a variable too short to count, or unset; a secret shows as
// set only.
TEST_F(SettingsCheckTest, EachValueSaysWhereItCameFrom) {
  dir_.write("MorvaneConfig.ini",
             "[main]\nJD_COOKIE = pt_key=AAJsecret;pt_pin=jd_a;\nopenCardBean = 10\nsleepNum = 0\nrecord = true\n"
             "onlyRecord = false\nmemory = true\nprintlog = false\nisRemoteSid = false\nTG_BOT_TOKEN = 123:tok\n"
             "TG_USER_ID = 42\nPUSH_PLUS_TOKEN =\nTG_PROXY_IP =\nTG_PROXY_PORT =\nTG_API_HOST =\nQYWX_AM =\n"
             "Concurrent = false\nBARK =\n");
  dir_.write("shopid.txt", "1001\n1002\n1002\n");
  EXPECT_EQ(check({{"openCardBean", "25"}, {"onlyRecord", "1"}, {"Concurrent", "t"}, {"TG_USER_ID", "7"}}),
            console::ExitCause::Answered);
  for (const std::string line : {
           "  JD_COOKIE = 已设置（MorvaneConfig.ini）",
           "  openCardBean = 25（环境变量）",
           "  sleepNum = 0.0（MorvaneConfig.ini）",
           // onlyRecord=1 is one character: it does not count, and the
           // design's default (false) stands in for the file's false; a
           // short Concurrent brings its default (true) over the file's false.
           "  onlyRecord = false（默认值：环境变量 onlyRecord 过短，按规则取默认值）",
           "  Concurrent = true（默认值：环境变量 Concurrent 过短，按规则取默认值）",
           "  TG_USER_ID = 已设置（MorvaneConfig.ini）",
           "  TG_BOT_TOKEN = 已设置（MorvaneConfig.ini）",
           "  PUSH_PLUS_TOKEN = （未设置）",
           "  onlyRecord：只有 1 个字符，环境变量须多于 1 个字符才计入，已取默认值（写在 MorvaneConfig.ini "
           "中则按文件的规则读取）",
           "  TG_USER_ID：只有 1 个字符，环境变量须多于 1 个字符才计入，未计入（写在 MorvaneConfig.ini "
           "中则按文件的规则读取）",
           "推送渠道：已设置 Telegram",
           "账号：JD_COOKIE 中有 1 段 pt_key=…;pt_pin=…;，都能读出 pt_pin",
           "店铺列表：shopid.txt，4 行，去重后 3 条（文件末尾的换行算作一个空条目）",
           "结论：可以开始运行（退出码 0）",
       }) {
    EXPECT_TRUE(said(line)) << line << "\n" << out_.str();
  }
  for (const char* secret : {"AAJsecret", "123:tok"}) EXPECT_EQ(out_.str().find(secret), std::string::npos);
}

// A reading that stopped names the key and what was left unread; the run
// would stop at start-up (code 1) where what it needs was after it.
TEST_F(SettingsCheckTest, AReadingThatStoppedAndAMissingFileAreSaid) {
  dir_.write("MorvaneConfig.ini", "[main]\nJD_COOKIE = pt_key=a;pt_pin=b;\nopenCardBean = ten\nsleepNum = 0\n");
  EXPECT_EQ(check({}), console::ExitCause::StartUpRefused);
  EXPECT_NE(out_.str().find("MorvaneConfig.ini：读取在此停止：openCardBean"), std::string::npos) << out_.str();
  EXPECT_NE(out_.str().find("结论：运行会在启动时结束（退出码 1）：参数错误：未设置 openCardBean"), std::string::npos)
      << out_.str();

  std::filesystem::remove(dir_.path() / "MorvaneConfig.ini");
  EXPECT_EQ(
      check({{"JD_COOKIE", "no segment here"}, {"openCardBean", "10"}, {"sleepNum", "0"}, {"isRemoteSid", "true"}}),
      console::ExitCause::NoCookieSegment);
  EXPECT_TRUE(said("MorvaneConfig.ini：没有，只读取环境变量")) << out_.str();
  EXPECT_TRUE(said("店铺列表：isRemoteSid = true，运行时从发布的列表获取")) << out_.str();
  EXPECT_TRUE(said("结论：运行会因没有可用的 cookie 段结束（退出码 4）")) << out_.str();
}

// The sample's empty JD_COOKIE is set, and empty: a run would find no
// cookie segment in it (code 4).
TEST_F(SettingsCheckTest, AnEmptyCookieFromTheFileIsSaidToBeEmpty) {
  dir_.write("MorvaneConfig.ini", "[main]\nJD_COOKIE =\nopenCardBean = 10\nsleepNum = 0\n");
  dir_.write("shopid.txt", "1001\n");
  EXPECT_EQ(check({}), console::ExitCause::NoCookieSegment);
  EXPECT_TRUE(said("  JD_COOKIE = 空（MorvaneConfig.ini）")) << out_.str();
}

// A channel with some of its settings but not those it needs is named
// with the ones it has and each key that would complete it; a shop list
// that is missing ends a run with code 2.
TEST_F(SettingsCheckTest, AHalfSetChannelAndAMissingShopListAreSaid) {
  EXPECT_EQ(check({{"JD_COOKIE", "pt_key=a;pt_pin=b;"},
                   {"openCardBean", "10"},
                   {"sleepNum", "0"},
                   {"TG_BOT_TOKEN", "123:secret-bot"},
                   {"GOTIFY_TOKEN", "secret-token"},
                   {"SMTP_PASSWORD", "secret-mail"},
                   {"QYWX_KEY", "botkey"}}),
            console::ExitCause::NoShopFile);
  EXPECT_TRUE(said("推送渠道：已设置 企业微信机器人")) << out_.str();
  EXPECT_TRUE(said("  Telegram：已设置 TG_BOT_TOKEN，还缺少 TG_USER_ID（见 docs/channels.md）")) << out_.str();
  EXPECT_TRUE(said("  Gotify：已设置 GOTIFY_TOKEN，还缺少 GOTIFY_URL（见 docs/channels.md）")) << out_.str();
  EXPECT_TRUE(said("  邮件：已设置 SMTP_PASSWORD，还缺少 SMTP_SERVER 或 SMTP_SERVICE（见 docs/channels.md）"))
      << out_.str();
  EXPECT_EQ(out_.str().find("secret-bot"), std::string::npos);
  EXPECT_EQ(out_.str().find("secret-mail"), std::string::npos);
  EXPECT_TRUE(said("结论：运行会因店铺列表结束（退出码 2）")) << out_.str();
  EXPECT_EQ(out_.str().find("secret-token"), std::string::npos);
}

}  // namespace
}  // namespace morvane::run
