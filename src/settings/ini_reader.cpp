#include "settings/ini_reader.h"

#include <algorithm>

#include "text/ascii.h"
#include "text/decimal.h"
#include "text/lines.h"

namespace morvane::settings {
namespace {

IniReading failure(std::size_t lineNumber, const std::string& what) {
  return {std::nullopt, "第" + std::to_string(lineNumber) + "行：" + what};
}

}  // namespace

bool IniDocument::hasSection(std::string_view name) const {
  return std::any_of(sections.begin(), sections.end(), [&](const Section& s) { return s.name == name; });
}

std::optional<std::string> IniDocument::value(std::string_view section, std::string_view key) const {
  const std::string lowerKey = text::lowerAscii(key);
  for (const Section& s : sections) {
    if (s.name != section) continue;
    for (const Entry& entry : s.entries) {
      if (entry.key == lowerKey) return entry.value;
    }
  }
  return std::nullopt;
}

IniReading parseIni(std::string_view text) {
  IniDocument document;
  std::size_t lineNumber = 0;
  for (const std::string_view rawLine : text::splitLines(text)) {
    ++lineNumber;
    const std::string_view line = text::trimBlanks(rawLine);
    if (line.empty() || line.front() == '#' || line.front() == ';') continue;

    if (line.front() == '[' && line.back() == ']' && line.size() > 2) {
      std::string name(line.substr(1, line.size() - 2));
      if (document.hasSection(name)) return failure(lineNumber, "段 [" + name + "] 重复");
      document.sections.push_back({std::move(name), {}});
      continue;
    }

    const auto separator = line.find_first_of("=:");
    const std::string_view key =
        separator == std::string_view::npos ? std::string_view{} : text::trimBlanks(line.substr(0, separator));
    if (key.empty()) return failure(lineNumber, "无法识别的内容（既不是段、注释，也不是 键=值）");
    if (document.sections.empty()) return failure(lineNumber, "键 " + std::string(key) + " 不在任何段内");

    auto& entries = document.sections.back().entries;
    std::string lowerKey = text::lowerAscii(key);
    const bool duplicate =
        std::any_of(entries.begin(), entries.end(), [&](const auto& entry) { return entry.key == lowerKey; });
    if (duplicate) {
      return failure(lineNumber, "键 " + std::string(key) + " 在段 [" + document.sections.back().name + "] 中重复");
    }
    entries.push_back(
        {std::move(lowerKey), std::string(text::trimBlanks(line.substr(separator + 1))), std::string(key)});
  }
  return {std::move(document), {}};
}

}  // namespace morvane::settings
