#include "settings/channel_settings.h"

#include <string_view>

#include "push/channel_table.h"
#include "push/dispatch.h"
#include "settings/keys.h"
#include "text/ascii.h"

namespace morvane::settings {
namespace {

// Whether a channel's settings come from a section of their own.
bool ownSection(const push::Channel& channel) { return channel.section != "main"; }

// A channel's key that is read here: one of a later channel's section, or
// an option of a channel of [main] (Bark's group, PushPlus's topic, …); the
// design's keys of [main] are the key table's.
bool readHere(std::string_view key) { return !key.empty() && keyNamed(key) == nullptr; }

bool knownSection(std::string_view section) {
  for (const push::Channel* channel : push::channels()) {
    if (ownSection(*channel) && channel->section == section) return true;
  }
  return false;
}

// Whether one of the channel's keys is `lowerKey` (in lower case).
bool holdsKey(const push::Channel& channel, std::string_view lowerKey) {
  for (const std::string_view key : channel.keys) {
    if (!key.empty() && text::lowerAscii(key) == lowerKey) return true;
  }
  return false;
}

bool knownKey(std::string_view section, std::string_view lowerKey) {
  for (const push::Channel* channel : push::channels()) {
    if (channel->section == section && holdsKey(*channel, lowerKey)) return true;
  }
  return false;
}

}  // namespace

bool isChannelKey(std::string_view lowerKey) {
  for (const push::Channel* channel : push::channels()) {
    if (holdsKey(*channel, lowerKey)) return true;
  }
  for (const std::string_view key : push::kPushKeys) {
    if (text::lowerAscii(key) == lowerKey) return true;
  }
  return false;
}

void readChannelSections(const IniDocument& document, Settings& settings, std::vector<std::string>& notes) {
  for (const IniDocument::Section& section : document.sections) {
    if (section.name == "main") continue;
    if (!knownSection(section.name)) {
      notes.push_back("MorvaneConfig.ini 中没有名为 [" + section.name + "] 的推送渠道，该段已忽略");
      continue;
    }
    for (const IniDocument::Entry& entry : section.entries) {
      if (!knownKey(section.name, entry.key))
        notes.push_back("[" + section.name + "] 段中的 " + entry.written + " 不是该渠道的设置，已忽略");
    }
  }
  // A channel's key in [main] (the panels' flat list of variables, copied
  // into one section) is read as the environment reads it; the channel's
  // own section wins where both hold it.
  for (const push::Channel* channel : push::channels()) {
    for (const std::string_view key : channel->keys) {
      if (!readHere(key)) continue;
      auto value = document.value(channel->section, key);
      if (!value) value = document.value("main", key);
      if (value) settings.channels[std::string(key)] = std::move(*value);
    }
  }
  for (const std::string_view key : push::kPushKeys) {
    if (auto value = document.value("main", key)) settings.channels[std::string(key)] = std::move(*value);
  }
}

void applyChannelEnvironment(Settings& settings, const sys::EnvironmentLookup& lookup, console::Console& console) {
  const auto take = [&](std::string_view key) {
    auto value = lookup(std::string(key));
    if (!value || value->empty()) return;
    settings.channels[std::string(key)] = std::move(*value);
    console.print("已获取并使用Env环境 " + std::string(key));
  };
  for (const push::Channel* channel : push::channels()) {
    for (const std::string_view key : channel->keys) {
      if (readHere(key)) take(key);
    }
  }
  for (const std::string_view key : push::kPushKeys) take(key);
}

push::SettingLookup channelSettings(const Settings& settings) {
  return [&settings](std::string_view key) {
    const auto found = settings.channels.find(key);
    return found != settings.channels.end() ? found->second : std::string();
  };
}

std::vector<std::string> notifyMode(const Settings& settings) { return push::notifyMode(channelSettings(settings)); }

}  // namespace morvane::settings
