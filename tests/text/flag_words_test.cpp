#include "text/flag_words.h"

#include <gtest/gtest.h>

namespace morvane::text {
namespace {

TEST(FlagWordsTest, GetBoolKnowsFourFalseWordsExactly) {
  for (const char* word : {"False", "no", "false", "No"}) EXPECT_FALSE(getBool(word)) << word;
  for (const char* word : {"True", "yes", "true", "Yes", "NO", "0", "FALSE", "", "off"}) {
    EXPECT_TRUE(getBool(word)) << word;
  }
}

TEST(FlagWordsTest, TheFileReaderTakesEightWordsInAnyCase) {
  for (const char* word : {"1", "yes", "TRUE", "On"}) EXPECT_EQ(readFlagWord(word), true) << word;
  for (const char* word : {"0", "NO", "false", "Off"}) EXPECT_EQ(readFlagWord(word), false) << word;
  for (const char* word : {"", "2", "y", "true # c"}) EXPECT_EQ(readFlagWord(word), std::nullopt) << word;
}

}  // namespace
}  // namespace morvane::text
