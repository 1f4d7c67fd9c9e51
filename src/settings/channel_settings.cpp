/*
 * One table ties each channel setting to its section, its key name and its ChannelSettings member,
 * and both readers loop over it. readChannelSections first walks the document to note what the
 * table does not know, then walks the table to copy what the document holds.
 * applyChannelEnvironment looks up the same names and overwrites, so it must run after the file
 * reading for the environment to win.
 */
#include "settings/channel_settings.h"

#include <array>
#include <string_view>

#include "text/ascii.h"

namespace morvane::settings {
namespace {

struct ChannelKey {
  std::string_view section;  // in MorvaneConfig.ini
  std::string_view name;     // the key, and the environment variable
  std::string ChannelSettings::*field;
};

// The row count is part of the type: a row too many does not compile, but a row too few leaves an
// empty last one whose field is a null member pointer, so change the number together with the
// rows.
const std::array<ChannelKey, 29> kChannelKeys = {{
    {"serverchan", "PUSH_KEY", &ChannelSettings::PUSH_KEY},
    {"wecom_bot", "QYWX_KEY", &ChannelSettings::QYWX_KEY},
    {"dingtalk", "DD_BOT_TOKEN", &ChannelSettings::DD_BOT_TOKEN},
    {"dingtalk", "DD_BOT_SECRET", &ChannelSettings::DD_BOT_SECRET},
    {"feishu", "FSKEY", &ChannelSettings::FSKEY},
    {"feishu", "FSSECRET", &ChannelSettings::FSSECRET},
    {"ntfy", "NTFY_URL", &ChannelSettings::NTFY_URL},
    {"ntfy", "NTFY_TOPIC", &ChannelSettings::NTFY_TOPIC},
    {"ntfy", "NTFY_PRIORITY", &ChannelSettings::NTFY_PRIORITY},
    {"ntfy", "NTFY_TOKEN", &ChannelSettings::NTFY_TOKEN},
    {"gotify", "GOTIFY_URL", &ChannelSettings::GOTIFY_URL},
    {"gotify", "GOTIFY_TOKEN", &ChannelSettings::GOTIFY_TOKEN},
    {"gotify", "GOTIFY_PRIORITY", &ChannelSettings::GOTIFY_PRIORITY},
    {"pushdeer", "DEER_KEY", &ChannelSettings::DEER_KEY},
    {"pushdeer", "DEER_URL", &ChannelSettings::DEER_URL},
    {"wxpusher", "WXPUSHER_APP_TOKEN", &ChannelSettings::WXPUSHER_APP_TOKEN},
    {"wxpusher", "WXPUSHER_TOPIC_IDS", &ChannelSettings::WXPUSHER_TOPIC_IDS},
    {"wxpusher", "WXPUSHER_UIDS", &ChannelSettings::WXPUSHER_UIDS},
    {"webhook", "WEBHOOK_URL", &ChannelSettings::WEBHOOK_URL},
    {"webhook", "WEBHOOK_METHOD", &ChannelSettings::WEBHOOK_METHOD},
    {"webhook", "WEBHOOK_CONTENT_TYPE", &ChannelSettings::WEBHOOK_CONTENT_TYPE},
    {"webhook", "WEBHOOK_BODY", &ChannelSettings::WEBHOOK_BODY},
    {"webhook", "WEBHOOK_HEADERS", &ChannelSettings::WEBHOOK_HEADERS},
    {"smtp", "SMTP_SERVER", &ChannelSettings::SMTP_SERVER},
    {"smtp", "SMTP_SSL", &ChannelSettings::SMTP_SSL},
    {"smtp", "SMTP_EMAIL", &ChannelSettings::SMTP_EMAIL},
    {"smtp", "SMTP_PASSWORD", &ChannelSettings::SMTP_PASSWORD},
    {"smtp", "SMTP_NAME", &ChannelSettings::SMTP_NAME},
    {"smtp", "SMTP_EMAIL_TO", &ChannelSettings::SMTP_EMAIL_TO},
}};

bool knownSection(std::string_view section) {
  for (const ChannelKey& key : kChannelKeys) {
    if (key.section == section) return true;
  }
  return false;
}

// lowerKey must already be in lower case, as IniDocument stores its keys; only the table's name is
// lowered here. A key counts within its own section alone: push_key is known in [serverchan] but
// not in [ntfy].
bool knownKey(std::string_view section, std::string_view lowerKey) {
  for (const ChannelKey& key : kChannelKeys) {
    if (key.section == section && text::lowerAscii(key.name) == lowerKey) return true;
  }
  return false;
}

}  // namespace

void readChannelSections(const IniDocument& document, ChannelSettings& channels, std::vector<std::string>& notes) {
  for (const IniDocument::Section& section : document.sections) {
    // The match is exact, so a section written [Main] goes on to the check below and is noted as
    // an unknown channel.
    if (section.name == "main") continue;
    if (!knownSection(section.name)) {
      notes.push_back("MorvaneConfig.ini 中没有名为 [" + section.name + "] 的推送渠道，该段已忽略");
      continue;
    }
    for (const auto& [key, value] : section.entries) {
      if (!knownKey(section.name, key))
        notes.push_back("[" + section.name + "] 段中的 " + key + " 不是该渠道的设置，已忽略");
    }
  }
  for (const ChannelKey& key : kChannelKeys) {
    // A key that is present but empty still overwrites the member with empty text; only an absent
    // key leaves it as it was.
    if (auto value = document.value(key.section, key.name)) channels.*key.field = std::move(*value);
  }
}

void applyChannelEnvironment(ChannelSettings& channels, const sys::EnvironmentLookup& lookup,
                             console::Console& console) {
  for (const ChannelKey& key : kChannelKeys) {
    auto value = lookup(std::string(key.name));
    // An empty variable counts as unset, so it cannot clear a value taken from the file.
    if (!value || value->empty()) continue;
    channels.*key.field = std::move(*value);
    console.print("已获取并使用Env环境 " + std::string(key.name));
  }
}

}  // namespace morvane::settings
