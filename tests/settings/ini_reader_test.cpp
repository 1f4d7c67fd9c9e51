/*
 * Feeds short texts to parseIni, whose result holds either a document or an error text. Values are
 * then looked up by section and key, where an absent section gives nullopt but a key with nothing
 * after its separator gives an empty string. The structural faults tried here yield no document at
 * all rather than a partial one.
 */
#include "settings/ini_reader.h"

#include <gtest/gtest.h>

namespace morvane::settings {
namespace {

// Whichever of = and : comes first ends the key, so colon:a=b gives the key colon and the value
// a=b, and TG_API_HOST keeps the colons of its address. Spaces around the separator and the
// carriage return after [main] are dropped.
TEST(IniReaderTest, ValuesKeepEverythingAfterTheFirstSeparator) {
  const auto reading = parseIni(
      "# comment\n"
      "  ; indented comment\n"
      "\n"
      "[main]\r\n"
      "JD_COOKIE = pt_key=a=b;pt_pin=c;&pt_key=d;pt_pin=e;\n"
      "TG_API_HOST: https://example.org:8443/x\n"
      "openCardBean = 10 # not a comment\n"
      "empty =\n"
      "percent = 100%\n"
      "colon:a=b\n");
  ASSERT_TRUE(reading.document) << reading.error;
  const IniDocument& doc = *reading.document;
  EXPECT_EQ(doc.value("main", "JD_COOKIE"), "pt_key=a=b;pt_pin=c;&pt_key=d;pt_pin=e;");
  EXPECT_EQ(doc.value("main", "TG_API_HOST"), "https://example.org:8443/x");
  EXPECT_EQ(doc.value("main", "openCardBean"), "10 # not a comment");
  EXPECT_EQ(doc.value("main", "empty"), "");
  EXPECT_EQ(doc.value("main", "percent"), "100%");
  EXPECT_EQ(doc.value("main", "colon"), "a=b");
}

TEST(IniReaderTest, KeysMatchInAnyCaseSectionsExactly) {
  const auto reading = parseIni("[main]\nOPENCARDBEAN = 5\n[Other]\nx=1\n");
  ASSERT_TRUE(reading.document);
  EXPECT_EQ(reading.document->value("main", "openCardBean"), "5");
  EXPECT_EQ(reading.document->value("main", "opencardbean"), "5");
  EXPECT_FALSE(reading.document->value("Main", "openCardBean"));
  EXPECT_FALSE(reading.document->hasSection("other"));
}

TEST(IniReaderTest, StructuralFaultsFailTheWholeReading) {
  const char* faults[] = {
      "[main]\na=1\nA=2\n",          // duplicate key, other case
      "[main]\na=1\n[main]\nb=2\n",  // duplicate section
      "[main]\njust words\n",        // stray line
      "a=1\n[main]\n",               // key before any section
      "[main]\n= value\n",           // no key
      "\xEF\xBB\xBF[main]\na=1\n",   // a byte-order mark hides the header
  };
  for (const char* text : faults) {
    const auto reading = parseIni(text);
    EXPECT_FALSE(reading.document) << text;
    EXPECT_FALSE(reading.error.empty()) << text;
  }
}

}  // namespace
}  // namespace morvane::settings
