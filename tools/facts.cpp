// The program's facts as the pages restate them, generated from the one
// place that defines each (the key table, the exit table, the channels'
// rows) so that no page
// is written by hand where the program already says it:
//   facts usage [--crlf]   the usage text the program writes as Readme.md
//                          (Windows line breaks with --crlf)
//   facts man              the manual page, made from the usage text's options
//   facts version          the version alone
//   facts homepage         the project's address
//   facts print BLOCK      one generated block
//   facts refresh ROOT     rewrites every generated block of the pages
//                          under ROOT (the source tree)
//   facts check ROOT       says which blocks are stale, with the lines that
//                          differ, and ends with 1 if any is
// A block stands in its page between two marker lines: "<!-- generated
// from the program: NAME (bash scripts/docs refreshes it) -->" and "<!-- end
// of generated: NAME -->" in Markdown, the same after "# " in an INI file.
#include <algorithm>
#include <array>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "console/exit_request.h"
#include "push/channel_table.h"
#include "records/record_files.h"
#include "settings/command_line.h"
#include "settings/keys.h"
#include "settings/version.h"
#include "text/lines.h"

namespace {

using namespace morvane;

std::string ticked(std::string_view name) { return "`" + std::string(name) + "`"; }

// A Markdown table's row; an empty cell stays empty.
std::string row(std::initializer_list<std::string> cells) {
  std::string line = "|";
  for (const std::string& cell : cells) line += cell.empty() ? " |" : " " + cell + " |";
  return line + "\n";
}

// A fallback as the table shows it: the flags' words in lower case.
std::string fallbackShown(const std::optional<std::string_view>& fallback) {
  if (!fallback) return "—";
  if (fallback->empty()) return "empty";
  if (*fallback == "True") return "true";
  if (*fallback == "False") return "false";
  return std::string(*fallback);
}

bool inFileOrder(std::string_view name) {
  return std::find(settings::kFileOrder.begin(), settings::kFileOrder.end(), name) != settings::kFileOrder.end();
}

std::string keysTable() {
  std::string table =
      "| Key | Kind | Meaning | Environment: taken when longer than | A too-short variable brings (see below) |\n"
      "|---|---|---|---|---|\n";
  for (const std::string_view name : settings::kFileOrder) {
    const settings::Key& key = *settings::keyNamed(name);
    table += row({ticked(key.name), std::string(settings::namesOf(key.kind).english), std::string(key.meaning),
                  std::to_string(key.takenWhenLongerThan), fallbackShown(key.fallback)});
  }
  return table;
}

std::string environmentOrder() {
  std::string order;
  for (const std::string_view name : settings::kEnvironmentOrder) {
    if (!inFileOrder(name)) continue;
    order += (order.empty() ? "" : ", ") + ticked(name);
  }
  return order + ".\n";
}

std::string panelNames() {
  std::string table = "| Panel name | Same as | Notes |\n|---|---|---|\n";
  for (const settings::Key& key : settings::keys()) {
    if (inFileOrder(key.name)) continue;
    table += row({ticked(key.name), key.aliasOf.empty() ? "—" : ticked(key.aliasOf), std::string(key.meaning)});
  }
  return table;
}

// The causes of each code, in the order of the codes.
std::map<int, std::vector<const console::ExitRule*>> causesByCode() {
  std::map<int, std::vector<const console::ExitRule*>> codes;
  for (const console::ExitRule& rule : console::kExitRules) codes[rule.code].push_back(&rule);
  return codes;
}

std::string exitCodesTable() {
  std::string table = "| Code | Meaning | What to do |\n|---|---|---|\n";
  for (const auto& [code, rules] : causesByCode()) {
    std::string meaning, advice;
    for (const console::ExitRule* rule : rules) {
      meaning += (meaning.empty() ? "" : "; or ") + std::string(rule->meaning);
      if (advice.find(rule->advice) == std::string::npos) {
        advice += (advice.empty() ? "" : "; ") + std::string(rule->advice);
      }
    }
    table += row({std::to_string(code), meaning, advice});
  }
  return table;
}

std::string exitWaitsTable() {
  std::string table = "| Code | When | Exit |\n|---|---|---|\n";
  for (const console::ExitRule& rule : console::kExitRules) {
    std::string exit;
    if (rule.kind == console::ExitKind::Delayed) {
      exit = "delayed (the ten-minute wait)";
    } else if (rule.waitSeconds == 0) {
      exit = "at once";
    } else {
      exit = "after " + std::to_string(static_cast<int>(rule.waitSeconds)) + " s";
    }
    table += row({std::to_string(rule.code), std::string(rule.meaning), exit});
  }
  return table;
}

// A sample's comment: the docs' text without its code marks, begun in
// capitals.
std::string comment(std::string_view meaning) {
  std::string text;
  for (const char c : meaning) {
    if (c != '`') text += c;
  }
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return "# " + text + "\n";
}

std::string sampleMain() {
  std::string section = "[main]\n";
  for (const std::string_view name : settings::kFileOrder) {
    const settings::Key& key = *settings::keyNamed(name);
    section += comment(key.meaning);
    section += std::string(key.name) + " =" + (key.sample.empty() ? "" : " " + std::string(key.sample)) + "\n";
  }
  return section;
}

std::string channelsTable() {
  std::string table = "| # | Channel | Section | Settings | Sent to |\n|---|---|---|---|---|\n";
  int number = 0;
  for (const push::Channel* channel : push::channels()) {
    table += row({std::to_string(++number), std::string(channel->docs.name),
                  ticked("[" + std::string(channel->section) + "]"), std::string(channel->docs.settings),
                  std::string(channel->docs.sentTo)});
  }
  return table;
}

// The later channels' sections, commented out, each key with its sample.
std::string sampleChannels() {
  std::string sections;
  for (const push::Channel* channel : push::channels()) {
    if (channel->section == "main") continue;
    sections += "# [" + std::string(channel->section) + "]\n";
    for (std::size_t i = 0; i < channel->keys.size(); ++i) {
      const std::string_view key = channel->keys[i];
      if (key.empty()) continue;
      const std::string_view sample = channel->docs.samples[i];
      sections += "# " + std::string(key) + " =" + (sample.empty() ? "" : " " + std::string(sample)) + "\n";
    }
  }
  return sections;
}

struct Block {
  std::string_view page;
  std::string_view name;
  std::string (*text)();
};

const std::array<Block, 8> kBlocks = {{
    {"README.md", "exit-codes", exitCodesTable},
    {"docs/running.md", "exit-waits", exitWaitsTable},
    {"docs/settings.md", "keys", keysTable},
    {"docs/settings.md", "environment-order", environmentOrder},
    {"docs/settings.md", "panel-names", panelNames},
    {"docs/channels.md", "channels", channelsTable},
    {"MorvaneConfig.example.ini", "main", sampleMain},
    {"MorvaneConfig.example.ini", "channels", sampleChannels},
}};

struct Markers {
  std::string begin, end;
};

Markers markersOf(const Block& block) {
  const bool ini = block.page.ends_with(".ini");
  const std::string begin =
      "generated from the program: " + std::string(block.name) + " (bash scripts/docs refreshes it)";
  const std::string end = "end of generated: " + std::string(block.name);
  if (ini) return {"# " + begin + "\n", "# " + end + "\n"};
  return {"<!-- " + begin + " -->\n", "<!-- " + end + " -->\n"};
}

std::string readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Where the block's text stands in the page: [from, to); false when the
// markers are missing.
bool findBlock(const std::string& page, const Markers& markers, std::size_t& from, std::size_t& to) {
  const std::size_t begin = page.find(markers.begin);
  if (begin == std::string::npos) return false;
  from = begin + markers.begin.size();
  to = page.find(markers.end, from);
  return to != std::string::npos;
}

// The lines of `was` that `now` lacks ("-") and the other way ("+").
std::string differingLines(const std::string& was, const std::string& now) {
  const auto wasLines = text::splitLines(was);
  const auto nowLines = text::splitLines(now);
  std::string lines;
  for (const auto line : wasLines) {
    if (std::find(nowLines.begin(), nowLines.end(), line) == nowLines.end()) lines += "  - " + std::string(line) + "\n";
  }
  for (const auto line : nowLines) {
    if (std::find(wasLines.begin(), wasLines.end(), line) == wasLines.end()) lines += "  + " + std::string(line) + "\n";
  }
  return lines;
}

// Refreshes (or, with `write` false, checks) every block; the number of
// blocks that were stale or could not be found.
int visitBlocks(const std::string& root, bool write) {
  int stale = 0;
  for (const Block& block : kBlocks) {
    const std::string path = root + "/" + std::string(block.page);
    std::string page = readWhole(path);
    const Markers markers = markersOf(block);
    std::size_t from = 0, to = 0;
    if (!findBlock(page, markers, from, to)) {
      std::cerr << "facts: " << block.page << " has no block " << block.name
                << " (its marker lines: " << markers.begin.substr(0, markers.begin.size() - 1) << " … "
                << markers.end.substr(0, markers.end.size() - 1) << ")\n";
      ++stale;
      continue;
    }
    const std::string now = block.text();
    const std::string was = page.substr(from, to - from);
    if (was == now) continue;
    if (!write) {
      std::cerr << "facts: " << block.page << ": the block " << block.name
                << " no longer says what the program says (refresh it with bash scripts/docs):\n"
                << differingLines(was, now);
      ++stale;
      continue;
    }
    page.replace(from, to - from, now);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << page;
    std::cout << "facts: refreshed " << block.page << ": " << block.name << "\n";
  }
  return stale;
}

constexpr char kUsage[] =
    "usage: facts usage [--crlf] | man | version | homepage | print BLOCK | refresh ROOT | check ROOT\n";

// The manual page (roff), made from the usage text's options: what `man
// morvane` shows of an installed package.
std::string manPage() {
  const std::string usage = settings::usage();
  std::string options;
  for (const std::string_view line : text::splitLines(usage)) {
    // A line that starts with a control character is text, and a
    // backslash is written as roff's "\e".
    if (line.starts_with('.') || line.starts_with('\'')) options += "\\&";
    for (const char c : line) {
      if (c == '\\') {
        options += "\\e";
      } else {
        options += c;
      }
    }
    options += '\n';
  }
  return std::string(".TH MORVANE 1 \"\" \"Morvane ") + settings::kVersion +
         "\" \"User Commands\"\n"
         ".SH NAME\n"
         "morvane \\- join shop membership programmes on JD for your own accounts\n"
         ".SH SYNOPSIS\n"
         ".B morvane\n"
         "[\\fB\\-\\-check\\fR | \\fB\\-\\-test\\-push\\fR | \\fB\\-V\\fR | \\fB\\-h\\fR]\n"
         ".SH OPTIONS\n"
         ".nf\n" +
         options +
         ".fi\n"
         ".SH SEE ALSO\n"
         "The program writes its whole usage text as \\fIReadme.md\\fR in the folder it works in; "
         "\\fI/usr/share/doc/morvane/README.md\\fR and \\fI/usr/share/doc/morvane/docs/\\fR describe "
         "the settings, the channels, a run and its exit codes.\n";
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + 1, argv + argc);
  const std::string_view command = args.empty() ? "" : args[0];
  const std::string_view operand = args.size() > 1 ? args[1] : "";
  if (command == "usage" && (operand.empty() || operand == "--crlf")) {
    const std::string text = records::usageText(settings::kVersion);
    std::cout << (operand.empty() ? text : text::withLineBreaks(text, "\r\n"));
    return 0;
  }
  if (command == "man") {
    std::cout << manPage();
    return 0;
  }
  if (command == "version") {
    std::cout << settings::kVersion << "\n";
    return 0;
  }
  if (command == "homepage") {
    std::cout << settings::kRepository << "\n";
    return 0;
  }
  if (command == "print") {
    for (const Block& block : kBlocks) {
      if (block.name == operand) {
        std::cout << block.text();
        return 0;
      }
    }
  }
  if ((command == "refresh" || command == "check") && !operand.empty()) {
    if (visitBlocks(std::string(operand), command == "refresh") != 0) return 1;
    std::cout << "facts: every generated block says what the program says (" << kBlocks.size() << " blocks)\n";
    return 0;
  }
  std::cerr << kUsage;
  return 2;
}
