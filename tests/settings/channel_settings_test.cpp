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
  Settings settings;
  std::vector<std::string> notes;
  readChannelSections(*reading.document, settings, notes);
  EXPECT_EQ(settings.channels, (ChannelSettings{{"PUSH_KEY", "sct-from-file"}, {"QYWX_KEY", "bot-from-file"}}));
  EXPECT_EQ(notes, (std::vector<std::string>{"[wecom_bot] 段中的 QYWX_AM 不是该渠道的设置，已忽略",
                                             "MorvaneConfig.ini 中没有名为 [dingding] 的推送渠道，该段已忽略"}));
}

// The panels' flat list of variables, copied into [main], reads as the
// environment reads it; the channel's own section wins where both hold it.
TEST(ChannelSettingsTest, AChannelsKeyInMainIsReadForTheChannel) {
  const auto reading = parseIni(
      "[main]\nPUSH_KEY = sct-in-main\nntfy_topic = topic-in-main\nQYWX_KEY = bot-in-main\n"
      "[wecom_bot]\nQYWX_KEY = bot-in-section\n");
  ASSERT_TRUE(reading.document) << reading.error;
  Settings settings;
  std::vector<std::string> notes;
  readChannelSections(*reading.document, settings, notes);
  EXPECT_EQ(
      settings.channels,
      (ChannelSettings{{"NTFY_TOPIC", "topic-in-main"}, {"PUSH_KEY", "sct-in-main"}, {"QYWX_KEY", "bot-in-section"}}));
  EXPECT_TRUE(notes.empty());
  EXPECT_EQ(notifyMode(settings), (std::vector<std::string>{"serverchan", "wecom_bot", "ntfy"}));
}

TEST(ChannelSettingsTest, EveryChannelsKeysAreReadFromItsSection) {
  const auto once = parseIni(
      "[dingtalk]\nDD_BOT_TOKEN = dd\nDD_BOT_SECRET = SECx\n"
      "[feishu]\nFSKEY = fs\nFSSECRET = fss\n"
      "[ntfy]\nNTFY_URL = https://ntfy.example\nNTFY_TOPIC = t\nNTFY_PRIORITY = 4\nNTFY_TOKEN = tk\n"
      "[gotify]\nGOTIFY_URL = http://192.168.1.2\nGOTIFY_TOKEN = gt\nGOTIFY_PRIORITY = 5\n"
      "[pushdeer]\nDEER_KEY = dk\nDEER_URL = https://deer.example\n"
      "[wxpusher]\nWXPUSHER_APP_TOKEN = AT\nWXPUSHER_TOPIC_IDS = 1;2\nWXPUSHER_UIDS = UID\n"
      "[webhook]\nWEBHOOK_URL = https://hook.example/?k=v&a=b\nWEBHOOK_METHOD = PUT\n"
      "WEBHOOK_CONTENT_TYPE = text/plain\nWEBHOOK_BODY = {\"t\":\"$title\"}\nWEBHOOK_HEADERS = A: b\n");
  ASSERT_TRUE(once.document) << once.error;
  Settings settings;
  std::vector<std::string> notes;
  readChannelSections(*once.document, settings, notes);
  EXPECT_TRUE(notes.empty());
  EXPECT_EQ(settings.channels, (ChannelSettings{{"DD_BOT_TOKEN", "dd"},
                                                {"DD_BOT_SECRET", "SECx"},
                                                {"FSKEY", "fs"},
                                                {"FSSECRET", "fss"},
                                                {"NTFY_URL", "https://ntfy.example"},
                                                {"NTFY_TOPIC", "t"},
                                                {"NTFY_PRIORITY", "4"},
                                                {"NTFY_TOKEN", "tk"},
                                                {"GOTIFY_URL", "http://192.168.1.2"},
                                                {"GOTIFY_TOKEN", "gt"},
                                                {"GOTIFY_PRIORITY", "5"},
                                                {"DEER_KEY", "dk"},
                                                {"DEER_URL", "https://deer.example"},
                                                {"WXPUSHER_APP_TOKEN", "AT"},
                                                {"WXPUSHER_TOPIC_IDS", "1;2"},
                                                {"WXPUSHER_UIDS", "UID"},
                                                {"WEBHOOK_URL", "https://hook.example/?k=v&a=b"},
                                                {"WEBHOOK_METHOD", "PUT"},
                                                {"WEBHOOK_CONTENT_TYPE", "text/plain"},
                                                {"WEBHOOK_BODY", R"({"t":"$title"})"},
                                                {"WEBHOOK_HEADERS", "A: b"}}));
}

// The options of the channels of [main] (the panel's names, such as
// BARK_GROUP) and the settings of every push (SKIP_PUSH_TITLE) are read by
// name from [main] and from the environment, as a later channel's keys
// are; a key of the design's [main] is the key table's to read.
TEST(ChannelSettingsTest, TheOptionsOfTheChannelsOfMainAndOfEveryPushAreReadByName) {
  const auto reading = parseIni("[main]\nBARK = key-table\nbark_group = 京豆\nSKIP_PUSH_TITLE = 标题一\n");
  ASSERT_TRUE(reading.document) << reading.error;
  Settings settings;
  std::vector<std::string> notes;
  readChannelSections(*reading.document, settings, notes);
  EXPECT_TRUE(notes.empty());
  EXPECT_EQ(settings.channels, (ChannelSettings{{"BARK_GROUP", "京豆"}, {"SKIP_PUSH_TITLE", "标题一"}}));
  for (const char* key : {"bark_group", "bark_url", "skip_push_title"}) EXPECT_TRUE(isChannelKey(key)) << key;

  const std::map<std::string, std::string> variables = {{"BARK_SOUND", "bell"}, {"SKIP_PUSH_TITLE", "标题二"}};
  std::ostringstream out;
  std::istringstream in;
  console::Console console(out, in);
  applyChannelEnvironment(settings, testkit::environmentOf(variables), console);
  EXPECT_EQ(settings.channels["BARK_SOUND"], "bell");
  EXPECT_EQ(settings.channels["SKIP_PUSH_TITLE"], "标题二");
  EXPECT_EQ(out.str(), "已获取并使用Env环境 BARK_SOUND\n已获取并使用Env环境 SKIP_PUSH_TITLE\n");
}

TEST(ChannelSettingsTest, TheEnvironmentWinsAndAnnouncesTheNameOnly) {
  Settings settings;
  ChannelSettings& channels = settings.channels;
  channels["PUSH_KEY"] = "sct-from-file";
  channels["QYWX_KEY"] = "bot-from-file";
  const std::map<std::string, std::string> variables = {{"PUSH_KEY", "sct-secret"}, {"QYWX_KEY", ""}};
  std::ostringstream out;
  std::istringstream in;
  console::Console console(out, in);
  applyChannelEnvironment(settings, testkit::environmentOf(variables), console);
  EXPECT_EQ(channels["PUSH_KEY"], "sct-secret");
  EXPECT_EQ(channels["QYWX_KEY"], "bot-from-file");  // an empty variable is none
  EXPECT_EQ(out.str(), "已获取并使用Env环境 PUSH_KEY\n");
}

// The channels see their own settings, the first four's from [main] by the
// names they are read under, and never the cookies or any other setting.
TEST(ChannelSettingsTest, TheChannelsSeeTheirSettingsByKeyAndNothingElse) {
  Settings settings;
  settings.JD_COOKIE = "pt_key=AAJ;pt_pin=jd_a;";
  settings.channels["TG_PROXY_IP"] = "proxy.example";
  settings.channels["QYWX_ORIGIN"] = "https://wecom.example";
  settings.channels["BARK_GROUP"] = "group";
  settings.channels["NTFY_TOPIC"] = "topic";
  const push::SettingLookup lookup = channelSettings(settings);
  EXPECT_EQ(lookup("TG_PROXY_IP"), "proxy.example");
  EXPECT_EQ(lookup("QYWX_ORIGIN"), "https://wecom.example");
  EXPECT_EQ(lookup("BARK_GROUP"), "group");
  EXPECT_EQ(lookup("NTFY_TOPIC"), "topic");
  for (const char* other : {"JD_COOKIE", "TG_PROXY_HOST", "openCardBean", "NOT_A_KEY"}) {
    EXPECT_EQ(lookup(other), "") << other;
  }
}

}  // namespace
}  // namespace morvane::settings
