// The console and the run report (message_info). Output and the one input
// line go through the streams given at construction, so tests capture and
// feed them. Every text passes the printable filter on its way out (and into
// the report), whoever made it: a control sequence from outside never
// reaches the terminal. Safe from any thread: each call writes whole under one lock (lines
// of different threads may follow each other in any order, but never tear),
// and the report has its own lock.
#pragma once

#include <iosfwd>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace morvane::console {

class Console {
 public:
  Console(std::ostream& out, std::istream& in);

  // The text and a line break, flushed.
  void print(std::string_view text);
  // The text as it is, flushed.
  void write(std::string_view text);
  // Prints the text, then adds a line break and the text to the run report.
  void message(std::string_view text);
  // A detail line: printed only when `shown` (settings::showsDetails).
  void printinfo(std::string_view text, bool shown);
  // Writes the prompt and reads one line; nullopt when the input is closed or
  // at its end, or the read was interrupted.
  std::optional<std::string> readLine(std::string_view prompt);

  // The run report so far: a line break before every message.
  std::string report() const;

 private:
  // A text that has passed the filter, and a line break, flushed.
  void printShown(const std::string& shown);

  std::mutex outputMutex_;  // guards out_
  std::ostream& out_;
  std::istream& in_;  // read by the main thread only

  mutable std::mutex reportMutex_;
  std::string report_;  // guarded by reportMutex_
};

}  // namespace morvane::console
