/*
 * Cuts text into clusters with clusterLength() and checks that code points read as one character
 * stay together, while neighbouring characters are still parted.
 */
#include "text/graphemes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace morvane::text {
namespace {

// Each step moves on by the length returned, so clusterLength() must give at least 1 inside the
// text or the loop would not end. The pieces joined together are the text again.
std::vector<std::string> clusters(std::string_view text) {
  std::vector<std::string> out;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = clusterLength(text, at);
    out.emplace_back(text.substr(at, length));
    at += length;
  }
  return out;
}

// What a reader sees as one character stays one cluster.
TEST(GraphemesTest, MarksModifiersJoinedSequencesAndFlagsStayWithTheirBase) {
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> expected;
  };
  const std::string accented = "e\xCC\x81";                      // e + U+0301
  const std::string thumb = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD";  // U+1F44D U+1F3FD
  // Three 4-byte people and two 3-byte joiners make one cluster of 18 bytes.
  const std::string family =
      "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";  // man ZWJ woman ZWJ girl
  const std::string keycap = "1\xEF\xB8\x8F\xE2\x83\xA3";                          // 1 U+FE0F U+20E3
  const std::string china = "\xF0\x9F\x87\xA8\xF0\x9F\x87\xB3";                    // regional indicators C N
  const std::string japan = "\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5";                    // J P
  // Repeated keycaps and flags show where a cluster must stop: four regional indicators in a row
  // are two flags, not one cluster. The stray byte's literal is split because "\xFFb" would be
  // read as a single, longer hexadecimal escape.
  const Case cases[] = {
      {"plain", "ab京", {"a", "b", "京"}},
      {"a combining accent", "x" + accented + "y", {"x", accented, "y"}},
      {"a skin tone", thumb + "!", {thumb, "!"}},
      {"a joined sequence", family + "a", {family, "a"}},
      {"a keycap", keycap + keycap, {keycap, keycap}},
      {"flags pair two by two", china + japan, {china, japan}},
      {"a stray byte",
       "a\xFF"
       "b",
       {"a", "\xFF", "b"}},
  };
  for (const Case& c : cases) EXPECT_EQ(clusters(c.text), c.expected) << c.what;
}

}  // namespace
}  // namespace morvane::text
