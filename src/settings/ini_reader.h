// Our INI reader, for MorvaneConfig.ini. The rules, which no common INI
// library follows all of:
//  - "[name]" lines open sections; a section name matches exactly;
//  - "key = value" or "key: value": the key ends at the first "=" or ":" of
//    its line, the rest (trimmed) is the value and may hold "=", ":", ";"
//    and "#" (cookie texts and addresses do); key names match in any case;
//  - only whole lines whose first non-blank character is "#" or ";" are
//    comments; "%" means nothing special;
//  - a key twice in a section, a section twice, a key before any section or
//    any other stray line fails the whole reading.
// Pure text processing; safe from any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace morvane::settings {

class IniDocument {
 public:
  struct Entry {
    std::string key;  // in lower case, as keys match
    std::string value;
    std::string written;  // the key as the file writes it, for the lines that name it
  };
  struct Section {
    std::string name;
    std::vector<Entry> entries;
  };

  bool hasSection(std::string_view name) const;
  // The value of `key` (any letter case) in section `name`, if both exist.
  std::optional<std::string> value(std::string_view section, std::string_view key) const;

  std::vector<Section> sections;
};

struct IniReading {
  std::optional<IniDocument> document;  // set when the text was read
  std::string error;                    // otherwise, what went wrong (console-ready)
};

// Reads UTF-8 text; line breaks may be "\n", "\r\n" or "\r".
IniReading parseIni(std::string_view text);

}  // namespace morvane::settings
