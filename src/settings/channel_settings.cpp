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

const std::array<ChannelKey, 2> kChannelKeys = {{
    {"serverchan", "PUSH_KEY", &ChannelSettings::PUSH_KEY},
    {"wecom_bot", "QYWX_KEY", &ChannelSettings::QYWX_KEY},
}};

bool knownSection(std::string_view section) {
  for (const ChannelKey& key : kChannelKeys) {
    if (key.section == section) return true;
  }
  return false;
}

bool knownKey(std::string_view section, std::string_view lowerKey) {
  for (const ChannelKey& key : kChannelKeys) {
    if (key.section == section && text::lowerAscii(key.name) == lowerKey) return true;
  }
  return false;
}

}  // namespace

void readChannelSections(const IniDocument& document, ChannelSettings& channels, std::vector<std::string>& notes) {
  for (const IniDocument::Section& section : document.sections) {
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
    if (auto value = document.value(key.section, key.name)) channels.*key.field = std::move(*value);
  }
}

void applyChannelEnvironment(ChannelSettings& channels, const sys::EnvironmentLookup& lookup,
                             console::Console& console) {
  for (const ChannelKey& key : kChannelKeys) {
    auto value = lookup(std::string(key.name));
    if (!value || value->empty()) continue;
    channels.*key.field = std::move(*value);
    console.print("已获取并使用Env环境 " + std::string(key.name));
  }
}

}  // namespace morvane::settings
