/*
 * Filters text, then writes it to the output stream under one lock, and keeps messages in a report
 * under another.
 */
#include "console/console.h"

#include <istream>
#include <ostream>

#include "text/printable.h"

namespace morvane::console {

Console::Console(std::ostream& out, std::istream& in) : out_(out), in_(in) {}

void Console::print(std::string_view text) { printShown(text::printable(text, text::Layout::Keep)); }

void Console::printShown(const std::string& shown) {
  std::lock_guard lock(outputMutex_);
  out_ << shown << '\n';
  out_.flush();
}

void Console::write(std::string_view text) {
  const std::string shown = text::printable(text, text::Layout::Keep);
  std::lock_guard lock(outputMutex_);
  out_ << shown;
  out_.flush();
}

void Console::message(std::string_view text) {
  const std::string shown = text::printable(text, text::Layout::Keep);
  // printShown() releases outputMutex_ before reportMutex_ is taken, so the two locks are never
  // held together and cannot deadlock. Messages of two threads may therefore stand in the report
  // in another order than on screen.
  printShown(shown);
  std::lock_guard lock(reportMutex_);
  report_ += '\n';
  report_ += shown;
}

void Console::printinfo(std::string_view text, bool shown) {
  if (shown) print(text);
}

std::optional<std::string> Console::readLine(std::string_view prompt) {
  write(prompt);
  // Only the main thread reads; the output lock is not held while it waits.
  std::string line;
  // A last line without a line break is still returned; nullopt comes when nothing could be read.
  if (!std::getline(in_, line)) return std::nullopt;
  return line;
}

std::string Console::report() const {
  std::lock_guard lock(reportMutex_);
  return report_;
}

}  // namespace morvane::console
