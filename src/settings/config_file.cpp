#include "settings/config_file.h"

#include <algorithm>
#include <string_view>

#include "settings/channel_settings.h"
#include "settings/ini_reader.h"
#include "settings/keys.h"
#include "settings/setting_field.h"
#include "sys/files.h"
#include "sys/system.h"
#include "text/ascii.h"
#include "text/gbk.h"
#include "text/utf8.h"

namespace morvane::settings {
namespace {

constexpr std::string_view kSection = "main";

// The panels' names and keys of their own, read in [main] as in the
// environment, after the keys of the file's order and whatever became of
// them; the key a name stands for wins where both hold a value.
void takePanelKeys(const IniDocument& document, Settings& settings) {
  for (const Key& key : keys()) {
    if (std::find(kFileOrder.begin(), kFileOrder.end(), key.name) != kFileOrder.end()) continue;
    auto value = document.value(kSection, key.name);
    if (!value || value->empty()) continue;
    if (!key.aliasOf.empty() && !document.value(kSection, key.aliasOf).value_or("").empty()) continue;
    assignSetting(settings, key, *value, FlagWords::File);
  }
}

// A key of [main] that nothing reads (a typing error, a setting of another
// program) is named, so that the user learns why it has no effect.
void noteUnknownMainKeys(const IniDocument& document, std::vector<std::string>& notes) {
  const auto known = [](std::string_view name) {
    const auto keyRows = keys();
    return std::any_of(keyRows.begin(), keyRows.end(),
                       [&](const Key& key) { return text::equalsIgnoringAsciiCase(key.name, name); });
  };
  for (const IniDocument::Section& section : document.sections) {
    if (!text::equalsIgnoringAsciiCase(section.name, kSection)) continue;
    for (const IniDocument::Entry& entry : section.entries) {
      if (!known(entry.key) && !isChannelKey(entry.key)) {
        notes.push_back("[main] 段中的 " + entry.written + " 不是本程序的设置，已忽略");
      }
    }
  }
}

// The folder part of a path, with its final "/".
std::string folderOf(const std::string& path) {
  const auto slash = path.find_last_of("/\\");
  return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

// Reads the UTF-8 text. A missing file, one that cannot be opened, what is
// no regular file and one too large for one are refused by `refused`,
// naming the file and its folder where it is missing.
IniReading readAsUtf8(const std::string& path, bool& refused) {
  std::string error;
  sys::ReadFault fault = sys::ReadFault::None;
  const auto bytes = sys::readFile(path, error, kMaxConfigBytes, &fault);
  refused = !bytes;
  if (!bytes && !sys::fileExists(path))
    return {std::nullopt, "找不到 MorvaneConfig.ini（在 " + folderOf(path) + " 中）"};
  if (!bytes) return {std::nullopt, error};
  if (!text::isValidUtf8(*bytes)) return {std::nullopt, "文件不是有效的 UTF-8 文本"};
  return parseIni(*bytes);
}

// The fallback after a failed first reading: drop a byte-order mark and
// read again as UTF-8, then as GBK. The file holds every account's cookie,
// so it is rewritten only when a mark goes from a UTF-8 file, in place of the
// link's target when it is a link, keeping its owner and permissions; a
// rewrite that fails (a read-only folder, a full disk) is said in `notes` and
// costs nothing. A file that is not UTF-8 (what a Chinese Windows editor
// saves) is read as GBK and never rewritten: a rewrite as UTF-8 text would
// lose it.
IniReading rewriteAndReadAgain(const std::string& path, std::vector<std::string>& notes) {
  std::string error;
  auto bytes = sys::readFile(path, error, kMaxConfigBytes);
  if (!bytes) return {std::nullopt, error};
  const bool marked = bytes->starts_with(text::kUtf8Bom);
  if (marked) bytes->erase(0, text::kUtf8Bom.size());
  if (!text::isValidUtf8(*bytes)) {
    const auto asGbk = text::gbkToUtf8(*bytes);
    if (!asGbk) return {std::nullopt, "文件既不是有效的 UTF-8 文本，也不是有效的 GBK 文本"};
    return parseIni(*asGbk);
  }
  if (marked && !sys::replaceFile(path, *bytes, error)) {
    notes.push_back("无法去掉 MorvaneConfig.ini 开头的 BOM（" + error + "），本次照常读取");
  }

  IniReading again = parseIni(*bytes);
  if (again.document) return again;
  const auto asGbk = text::gbkToUtf8(*bytes);
  if (!asGbk) return {std::nullopt, again.error};
  return parseIni(*asGbk);
}

// Takes one key into the settings, or describes why it cannot.
std::optional<std::string> takeKey(const IniDocument& document, const Key& key, Settings& settings) {
  if (!document.hasSection(kSection)) return "缺少 [main] 段";
  const auto value = document.value(kSection, key.name);
  if (!value) return "[main] 段缺少 " + std::string(key.name);
  const Assignment result = assignSetting(settings, key, *value, FlagWords::File);
  if (!result.ok) return result.text;
  return std::nullopt;
}

}  // namespace

std::optional<std::string> readConfigFile(const std::string& path, Settings& settings,
                                          std::vector<std::string>* notes) {
  bool refused = false;
  std::vector<std::string> fileNotes;
  IniReading reading = readAsUtf8(path, refused);
  if (!reading.document && !refused) reading = rewriteAndReadAgain(path, fileNotes);
  if (notes != nullptr) notes->insert(notes->end(), fileNotes.begin(), fileNotes.end());
  if (!reading.document) return reading.error;
  std::vector<std::string> channelNotes;
  noteUnknownMainKeys(*reading.document, channelNotes);
  readChannelSections(*reading.document, settings, channelNotes);
  if (notes != nullptr) notes->insert(notes->end(), channelNotes.begin(), channelNotes.end());
  std::optional<std::string> failure;
  for (auto name = kFileOrder.begin(); name != kFileOrder.end() && !failure; ++name) {
    failure = takeKey(*reading.document, *keyNamed(*name), settings);
    if (!failure) continue;
    // The design stops here; the keys the file holds after this one are
    // named, so that a user learns which of them have no effect.
    std::string unread;
    for (auto later = name + 1; later != kFileOrder.end(); ++later) {
      if (reading.document->value(kSection, *later)) unread += (unread.empty() ? "" : "、") + std::string(*later);
    }
    if (!unread.empty()) *failure += "；读取到此为止，其后的 " + unread + " 未读取";
  }
  takePanelKeys(*reading.document, settings);
  return failure;
}

}  // namespace morvane::settings
