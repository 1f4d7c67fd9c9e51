#include "settings/channel_settings.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "testkit/environment_map.h"

namespace morvane::settings {
namespace {

TEST(ChannelSettingsTest, EachChannelHasASectionAndWhatNoChannelKnowsIsNamed) {
  const auto reading = parseIni(
      "[main]\nBARK = b\n"
      "[serverchan]\nPUSH_KEY = sct-from-file\n"
      "[wecom_bot]\nqywx_key = bot-from-file\nQYWX_AM = misplaced\n"
      "[dingding]\nDD_BOT_TOKEN = x\n");
  ASSERT_TRUE(reading.document) << reading.error;
  ChannelSettings channels;
  std::vector<std::string> notes;
  readChannelSections(*reading.document, channels, notes);
  EXPECT_EQ(channels.PUSH_KEY, "sct-from-file");
  EXPECT_EQ(channels.QYWX_KEY, "bot-from-file");
  EXPECT_EQ(notes, (std::vector<std::string>{"[wecom_bot] 段中的 qywx_am 不是该渠道的设置，已忽略",
                                             "MorvaneConfig.ini 中没有名为 [dingding] 的推送渠道，该段已忽略"}));
}

TEST(ChannelSettingsTest, TheEnvironmentWinsAndAnnouncesTheNameOnly) {
  ChannelSettings channels{"sct-from-file", "bot-from-file"};
  const std::map<std::string, std::string> variables = {{"PUSH_KEY", "sct-secret"}, {"QYWX_KEY", ""}};
  std::ostringstream out;
  std::istringstream in;
  console::Console console(out, in);
  applyChannelEnvironment(channels, testkit::environmentOf(variables), console);
  EXPECT_EQ(channels.PUSH_KEY, "sct-secret");
  EXPECT_EQ(channels.QYWX_KEY, "bot-from-file");  // an empty variable is none
  EXPECT_EQ(out.str(), "已获取并使用Env环境 PUSH_KEY\n");
}

}  // namespace
}  // namespace morvane::settings
