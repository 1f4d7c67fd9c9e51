#include "sys/time_zone.h"

#include <gtest/gtest.h>

#include <set>

#include "testkit/temp_dir.h"

namespace morvane::sys {
namespace {

const std::vector<std::string> kFolders = {"/tz", "/usr/share/zoneinfo", "/prefix/share/zoneinfo"};

TEST(TimeZoneTest, TheFoldersAreTzdirTheSystemsAndThePrefixs) {
  EXPECT_EQ(zoneFolders(std::nullopt, std::nullopt), std::vector<std::string>{"/usr/share/zoneinfo"});
  EXPECT_EQ(zoneFolders("/tz", "/data/data/com.termux/files/usr"),
            (std::vector<std::string>{"/tz", "/usr/share/zoneinfo", "/data/data/com.termux/files/usr/share/zoneinfo"}));
  EXPECT_EQ(zoneFolders("", ""), std::vector<std::string>{"/usr/share/zoneinfo"});
}

// What TZ becomes, and whether times are marked UTC, for each kind of TZ
// and each place its zone file may be (or not be).
TEST(TimeZoneTest, ANamedZoneIsFoundInTheFoldersOrBuiltInOrSaidToBeMissing) {
  struct Case {
    std::optional<std::string> tz;
    std::set<std::string> files;
    ZoneChoice expected;
  };
  const ZoneChoice unchanged{};
  const Case cases[] = {
      // Unset: /etc/localtime decides, or UTC, marked.
      {std::nullopt, {"/etc/localtime"}, unchanged},
      {std::nullopt, {}, {std::nullopt, true, ""}},
      // Empty: the C library's UTC, marked; a lone ':' is /etc/localtime.
      {"", {"/etc/localtime"}, {std::nullopt, true, ""}},
      {":", {"/etc/localtime"}, unchanged},
      // A name, in the first folder that has it.
      {"Asia/Shanghai", {"/usr/share/zoneinfo/Asia/Shanghai"}, {":/usr/share/zoneinfo/Asia/Shanghai", false, ""}},
      {"America/New_York",
       {"/prefix/share/zoneinfo/America/New_York"},
       {":/prefix/share/zoneinfo/America/New_York", false, ""}},
      {":Europe/Paris", {"/tz/Europe/Paris", "/usr/share/zoneinfo/Europe/Paris"}, {":/tz/Europe/Paris", false, ""}},
      // No file: a zone with one offset all year is built in.
      {"Asia/Shanghai", {}, {"CST-8", false, ""}},
      {":Asia/Tokyo", {}, {"JST-9", false, ""}},
      {"Asia/Kolkata", {}, {"IST-5:30", false, ""}},
      {"Etc/GMT-8", {}, {"<+08>-8", false, ""}},
      {"Etc/GMT+5", {}, {"<-05>+5", false, ""}},
      {"UTC", {}, {"UTC0", false, ""}},
      // No file and daylight saving, or no such zone: said, and UTC.
      {"Europe/Paris", {}, {std::nullopt, true, "Europe/Paris"}},
      {"Etc/GMT-15", {}, {std::nullopt, true, "Etc/GMT-15"}},
      {"/opt/zones/Asia/Shanghai", {}, {std::nullopt, true, "/opt/zones/Asia/Shanghai"}},
      {"/opt/zones/Asia/Shanghai", {"/opt/zones/Asia/Shanghai"}, unchanged},
      // A POSIX rule needs no file; after ':' it is a file name.
      {"CST-8", {}, unchanged},
      {"<+0545>-5:45", {}, unchanged},
      {"EST5EDT,M3.2.0,M11.1.0", {}, unchanged},
      {":CST-8", {}, {std::nullopt, true, "CST-8"}},
      {"EST", {}, {std::nullopt, true, "EST"}},
  };
  for (const Case& c : cases) {
    const ZoneChoice choice =
        chooseZone(c.tz, kFolders, [&](const std::string& path) { return c.files.count(path) > 0; });
    const std::string label = c.tz.value_or("(unset)");
    EXPECT_EQ(choice.tz, c.expected.tz) << label;
    EXPECT_EQ(choice.utc, c.expected.utc) << label;
    EXPECT_EQ(choice.missingZone, c.expected.missingZone) << label;
  }
}

// Only a file that reads as a zone file counts as found: an empty file or
// /etc/passwd would give UTC without the mark and without a line.
TEST(TimeZoneTest, OnlyAZoneFileIsTakenForTheZone) {
  testkit::TempDir dir;
  dir.write("empty/Asia/Shanghai", "");
  dir.write("empty/Europe/Paris", "");
  dir.write("real/Europe/Paris", std::string("TZif2") + std::string(40, '\0'));
  dir.write("passwd", "root:x:0:0:root:/root:/bin/bash\n");
  const std::string empty = dir.pwd() + "empty";
  const std::string real = dir.pwd() + "real";
  struct Case {
    std::string tz;
    std::vector<std::string> folders;
    ZoneChoice expected;
  };
  const Case cases[] = {
      {"Asia/Shanghai", {empty}, {"CST-8", false, ""}},                            // the built-in rule
      {"Europe/Paris", {empty, real}, {":" + real + "/Europe/Paris", false, ""}},  // the next folder
      {"Europe/Paris", {empty}, {std::nullopt, true, "Europe/Paris"}},
      {dir.pwd() + "passwd", {}, {std::nullopt, true, dir.pwd() + "passwd"}},
      {dir.pwd() + "missing", {}, {std::nullopt, true, dir.pwd() + "missing"}},
      {real + "/Europe/Paris", {}, {}},
  };
  for (const Case& c : cases) {
    const ZoneChoice choice = chooseZone(c.tz, c.folders, isZoneFile);
    EXPECT_EQ(choice.tz, c.expected.tz) << c.tz;
    EXPECT_EQ(choice.utc, c.expected.utc) << c.tz;
    EXPECT_EQ(choice.missingZone, c.expected.missingZone) << c.tz;
  }
  EXPECT_FALSE(isZoneFile(dir.pwd() + "empty"));  // a folder
}

// A rule written for a built-in zone is read back as a rule, not as a name
// found nowhere: settling twice changes nothing.
TEST(TimeZoneTest, EveryBuiltInRuleReadsBackAsARule) {
  for (const char* zone : {"Asia/Shanghai", "Asia/Hong_Kong", "Asia/Taipei", "Asia/Singapore", "Asia/Tokyo",
                           "Asia/Kathmandu", "Etc/GMT-14", "Etc/GMT+12", "Etc/GMT-0", "Zulu"}) {
    const std::optional<std::string> rule = fixedZoneRule(zone);
    ASSERT_TRUE(rule) << zone;
    const ZoneChoice again = chooseZone(rule, kFolders, [](const std::string&) { return false; });
    EXPECT_FALSE(again.tz) << zone << " " << *rule;
    EXPECT_FALSE(again.utc) << zone << " " << *rule;
  }
  EXPECT_FALSE(fixedZoneRule("Etc/GMT+08"));
  EXPECT_FALSE(fixedZoneRule("Europe/London"));
}

}  // namespace
}  // namespace morvane::sys
