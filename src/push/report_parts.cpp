#include "push/report_parts.h"

#include <algorithm>

#include "text/graphemes.h"
#include "text/markup.h"
#include "text/percent.h"
#include "text/utf8.h"

namespace morvane::push {
namespace {

std::string mark(const std::string& part, const std::string& parts) {
  std::string text = "(";
  text += part;
  text += '/';
  text += parts;
  text += ")\n";
  return text;
}

// The pieces of `text`, each within `room`: whole lines joined by their line
// breaks where they fit, a longer line cut between characters. The break
// between two pieces is left out (the next mark stands on a line of its own).
std::vector<std::string> pack(std::string_view text, std::size_t room, Measure measure) {
  std::vector<std::string> pieces;
  std::string current;
  std::size_t currentCost = 0;
  bool open = false;  // `current` holds at least one line
  const auto flush = [&] {
    pieces.push_back(std::move(current));
    current.clear();
    currentCost = 0;
    open = false;
  };
  const std::size_t breakCost = costOf("\n", measure);
  std::size_t start = 0;
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    const std::string_view line = text.substr(start, end - start);
    const std::size_t lineCost = costOf(line, measure);
    if (open && currentCost + breakCost + lineCost <= room) {
      current += '\n';
      current += line;
      currentCost += breakCost + lineCost;
    } else {
      if (open) flush();
      if (lineCost <= room) {
        current = std::string(line);
        currentCost = lineCost;
        open = true;
      } else {
        // Too long for any part: cut between what a reader sees as
        // characters (a letter with its accents, an emoji sequence); only a
        // single one longer than a part is cut between code points.
        for (std::size_t at = 0; at < line.size();) {
          std::size_t length = text::clusterLength(line, at);
          if (costOf(line.substr(at, length), measure) > room) length = text::characterLength(line, at);
          const std::size_t cost = costOf(line.substr(at, length), measure);
          if (open && currentCost + cost > room) flush();
          current += line.substr(at, length);
          currentCost += cost;
          open = true;
          at += length;
        }
      }
    }
    if (end == text.size()) break;
    start = end + 1;
  }
  if (open || pieces.empty()) flush();
  return pieces;
}

}  // namespace

std::size_t costOf(std::string_view text, Measure measure) {
  switch (measure) {
    case Measure::Bytes:
      return text.size();
    case Measure::Markdown:
      return text::markdownText(text).size();
    case Measure::Html:
      return text::htmlText(text).size();
    case Measure::QueryEncoded:
      return text::queryEncode(text).size();
    case Measure::AddressEncoded:
      return text::percentEncode(text).size();
    case Measure::JsonUtf8: {
      std::size_t bytes = 0;
      for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = text::characterLength(text, at);
        const auto first = static_cast<unsigned char>(text[at]);
        if (first == '"' || first == '\\' || first == '\n' || first == '\r' || first == '\t' || first == '\b' ||
            first == '\f') {
          bytes += 2;
        } else if (first < 0x20) {
          bytes += 6;  // \u00XX
        } else if (length == 1 && first >= 0x80) {
          bytes += 3;  // not UTF-8: sent as U+FFFD
        } else {
          bytes += length;
        }
        at += length;
      }
      return bytes;
    }
    case Measure::Utf16Units: {
      std::size_t units = 0;
      for (std::size_t at = 0; at < text.size();) {
        const std::size_t length = text::characterLength(text, at);
        units += length == 4 ? 2 : 1;
        at += length;
      }
      return units;
    }
  }
  return text.size();
}

std::vector<std::string> splitReport(std::string_view text, std::size_t budget, Measure measure) {
  if (costOf(text, measure) <= budget) return {std::string(text)};
  // The marks' width depends on the number of parts: pack again while the
  // count needs more digits than room was kept for.
  std::vector<std::string> pieces;
  for (std::size_t digits = 1;; ++digits) {
    const std::string widest(digits, '9');
    const std::size_t markCost = costOf(mark(widest, widest), measure);
    const std::size_t room = budget > markCost ? budget - markCost : 1;
    pieces = pack(text, room, measure);
    if (std::to_string(pieces.size()).size() <= digits) break;
  }
  std::vector<std::string> parts;
  parts.reserve(pieces.size());
  const std::string count = std::to_string(pieces.size());
  for (std::size_t i = 0; i < pieces.size(); ++i) parts.push_back(mark(std::to_string(i + 1), count) + pieces[i]);
  return parts;
}

}  // namespace morvane::push
