#include "text/json_depth.h"

#include <gtest/gtest.h>

#include <string>

namespace morvane::text {
namespace {

TEST(JsonDepthTest, CountsBracketsOutsideStringsOnly) {
  struct Case {
    std::string json;
    std::size_t limit;
    bool within;
  };
  const Case cases[] = {
      {"{}", 1, true},
      {"[[]]", 1, false},
      {R"({"a":[1,{"b":[]}]})", 4, true},
      {R"({"a":[1,{"b":[]}]})", 3, false},
      {R"({"a":"[[[[\"[[[["})", 1, true},  // brackets in a string, after an escaped quote
      {"]]]][[", 2, true},                 // stray closers do not lower the count below zero
      {std::string(300, '[') + std::string(300, ']'), kMaxJsonDepth, false},
      {std::string(256, '[') + std::string(256, ']'), kMaxJsonDepth, true},
  };
  for (const Case& c : cases) EXPECT_EQ(jsonNestingWithin(c.json, c.limit), c.within) << c.json.substr(0, 40);
}

}  // namespace
}  // namespace morvane::text
