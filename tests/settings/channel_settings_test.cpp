/*
 * Checks how push channel settings are gathered from two sources. An INI text is parsed first,
 * then its sections are copied into a ChannelSettings, with a note for each thing that could not
 * be placed. Environment variables are applied on top and replace what the file gave. The parsed
 * document may be used only after a check that parsing succeeded.
 */
#include "settings/channel_settings.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "testkit/environment_map.h"

namespace morvane::settings {
namespace {

TEST(ChannelSettingsTest, EachChannelHasASectionAndWhatNoChannelKnowsIsNamed) {
  // Four situations in one text: [main] is no channel section and earns no note; [serverchan] is
  // plain; [wecom_bot] has a lower-case key that is still found and a key that does not belong
  // there; [dingding] is no known section name, although [dingtalk] is.
  const auto reading = parseIni(
      "[main]\nBARK = b\n"
      "[serverchan]\nPUSH_KEY = sct-from-file\n"
      "[wecom_bot]\nqywx_key = bot-from-file\nQYWX_AM = misplaced\n"
      "[dingding]\nDD_BOT_TOKEN = x\n");
  ASSERT_TRUE(reading.document) << reading.error;
  ChannelSettings channels;
  std::vector<std::string> notes;
  // Faults do not stop the reading: the good keys are stored and the rest goes to notes.
  readChannelSections(*reading.document, channels, notes);
  EXPECT_EQ(channels.PUSH_KEY, "sct-from-file");
  EXPECT_EQ(channels.QYWX_KEY, "bot-from-file");
  // An unknown section gives one note for the whole of it, not one per key. A misplaced key is
  // shown in lower case however the file spells it, and neither note repeats a value.
  EXPECT_EQ(notes, (std::vector<std::string>{"[wecom_bot] 段中的 qywx_am 不是该渠道的设置，已忽略",
                                             "MorvaneConfig.ini 中没有名为 [dingding] 的推送渠道，该段已忽略"}));
}

TEST(ChannelSettingsTest, EveryChannelsKeysAreReadFromItsSection) {
  // Several values hold characters that an INI reader could trip over: the semicolon in 1;2 starts
  // no comment, the later equals signs in the webhook address do not split it again, and the
  // quotes and $title in the body stay as written.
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
  ChannelSettings c;
  std::vector<std::string> notes;
  readChannelSections(*once.document, c, notes);
  // No notes means that each key in the text was recognised in its section.
  EXPECT_TRUE(notes.empty());
  // The fields are listed in the order of the text above, to be compared in one go with the list
  // below. The values all differ, so two fields that were swapped show up as a mismatch. A new key
  // needs its entry in the text and in both lists, at the same position.
  const std::vector<std::string> read = {c.DD_BOT_TOKEN,
                                         c.DD_BOT_SECRET,
                                         c.FSKEY,
                                         c.FSSECRET,
                                         c.NTFY_URL,
                                         c.NTFY_TOPIC,
                                         c.NTFY_PRIORITY,
                                         c.NTFY_TOKEN,
                                         c.GOTIFY_URL,
                                         c.GOTIFY_TOKEN,
                                         c.GOTIFY_PRIORITY,
                                         c.DEER_KEY,
                                         c.DEER_URL,
                                         c.WXPUSHER_APP_TOKEN,
                                         c.WXPUSHER_TOPIC_IDS,
                                         c.WXPUSHER_UIDS,
                                         c.WEBHOOK_URL,
                                         c.WEBHOOK_METHOD,
                                         c.WEBHOOK_CONTENT_TYPE,
                                         c.WEBHOOK_BODY,
                                         c.WEBHOOK_HEADERS};
  EXPECT_EQ(read, (std::vector<std::string>{"dd",
                                            "SECx",
                                            "fs",
                                            "fss",
                                            "https://ntfy.example",
                                            "t",
                                            "4",
                                            "tk",
                                            "http://192.168.1.2",
                                            "gt",
                                            "5",
                                            "dk",
                                            "https://deer.example",
                                            "AT",
                                            "1;2",
                                            "UID",
                                            "https://hook.example/?k=v&a=b",
                                            "PUT",
                                            "text/plain",
                                            R"({"t":"$title"})",
                                            "A: b"}));
}

TEST(ChannelSettingsTest, TheEnvironmentWinsAndAnnouncesTheNameOnly) {
  ChannelSettings channels;
  // Both fields start with a value, as if the file had been read first.
  channels.PUSH_KEY = "sct-from-file";
  channels.QYWX_KEY = "bot-from-file";
  // One variable has a value and replaces the file's; the other is set but empty.
  const std::map<std::string, std::string> variables = {{"PUSH_KEY", "sct-secret"}, {"QYWX_KEY", ""}};
  std::ostringstream out;
  // The console needs an input as well; it stays empty because nothing is asked here.
  std::istringstream in;
  console::Console console(out, in);
  applyChannelEnvironment(channels, testkit::environmentOf(variables), console);
  EXPECT_EQ(channels.PUSH_KEY, "sct-secret");
  EXPECT_EQ(channels.QYWX_KEY, "bot-from-file");  // an empty variable is none
  // The full output is compared, so it proves two things: the secret value is not printed, and the
  // empty QYWX_KEY is not announced.
  EXPECT_EQ(out.str(), "已获取并使用Env环境 PUSH_KEY\n");
}

}  // namespace
}  // namespace morvane::settings
