/*
 * Runs the search for trusted certificates against a pretend machine made of a map and two sets,
 * so that the outcome depends on the table rows and not on the host. searchOn gives findTrustStore
 * two callbacks, one to look up a variable and one to check a path, and the result carries a file
 * or a folder along with the places tried. Those callbacks bypass the real disk check, so
 * pathIsThere has its own test on files in a temporary directory. The last test takes the search
 * that finds nothing through to the line that reports it.
 */
#include "net/trust_store.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "testkit/temp_dir.h"

namespace morvane::net {
namespace {

// What a system holds where the search looks, and its environment.
struct Machine {
  // A name missing here reads as unset, while a name mapped to "" reads as set but empty. The
  // search has to treat both alike.
  std::map<std::string, std::string> environment;
  std::set<std::string> files;
  std::set<std::string> folders;
};

// Both callbacks hold the machine by reference, so it must stay alive for as long as the search
// calls them.
TrustStoreSearch searchOn(const Machine& machine) {
  return findTrustStore(
      [&](const std::string& name) -> std::optional<std::string> {
        const auto it = machine.environment.find(name);
        if (it == machine.environment.end()) return std::nullopt;
        return it->second;
      },
      [&](const std::string& path, PathKind kind) {
        // The kind picks the set, so asking for a File at a path listed under folders gives false,
        // as a real check would.
        return (kind == PathKind::File ? machine.files : machine.folders).count(path) > 0;
      });
}

TEST(TrustStoreTest, TheFirstPlaceThatHoldsOneServes) {
  const std::string termux = "/data/data/com.termux/files/usr";
  struct Case {
    const char* what;
    Machine machine;
    // One of the two is empty in each row, so a search that filled in both would fail.
    std::string file, folder;
  };
  // Rows with several places present pin the order. Debian's holds two bundles and expects
  // ca-certificates.crt; openSUSE's also has the folder /etc/ssl/certs, yet the bundle file wins.
  const Case cases[] = {
      {"SSL_CERT_FILE stands, even where nothing is",
       {{{"SSL_CERT_FILE", "/mine.pem"}, {"SSL_CERT_DIR", "/mine"}}, {"/etc/ssl/cert.pem"}, {}},
       "/mine.pem",
       ""},
      {"SSL_CERT_DIR next", {{{"SSL_CERT_DIR", "/mine"}}, {"/etc/ssl/cert.pem"}, {}}, "", "/mine"},
      {"empty variables are unset",
       {{{"SSL_CERT_FILE", ""}, {"SSL_CERT_DIR", ""}}, {"/etc/ssl/cert.pem"}, {}},
       "/etc/ssl/cert.pem",
       ""},
      {"Debian and Ubuntu",
       {{}, {"/etc/ssl/certs/ca-certificates.crt", "/etc/ssl/cert.pem"}, {"/etc/ssl/certs"}},
       "/etc/ssl/certs/ca-certificates.crt",
       ""},
      {"Fedora and RHEL",
       {{}, {"/etc/pki/tls/certs/ca-bundle.crt", "/etc/pki/ca-trust/extracted/pem/tls-ca-bundle.pem"}, {}},
       "/etc/pki/tls/certs/ca-bundle.crt",
       ""},
      {"RHEL's extracted bundle",
       {{}, {"/etc/pki/ca-trust/extracted/pem/tls-ca-bundle.pem"}, {}},
       "/etc/pki/ca-trust/extracted/pem/tls-ca-bundle.pem",
       ""},
      {"openSUSE", {{}, {"/etc/ssl/ca-bundle.pem"}, {"/etc/ssl/certs"}}, "/etc/ssl/ca-bundle.pem", ""},
      {"Alpine and OpenWrt", {{}, {"/etc/ssl/cert.pem"}, {}}, "/etc/ssl/cert.pem", ""},
      {"the Android terminal",
       {{{"PREFIX", termux}}, {termux + "/etc/tls/cert.pem"}, {"/system/etc/security/cacerts"}},
       termux + "/etc/tls/cert.pem",
       ""},
      {"a bundle's name on a folder is no bundle",
       {{}, {}, {"/etc/ssl/cert.pem", "/etc/ssl/certs"}},
       "",
       "/etc/ssl/certs"},
      {"Android's own folder",
       {{{"PREFIX", termux}}, {}, {"/system/etc/security/cacerts"}},
       "",
       "/system/etc/security/cacerts"},
  };
  for (const Case& c : cases) {
    const TrustStoreSearch search = searchOn(c.machine);
    EXPECT_EQ(search.file, c.file) << c.what;
    EXPECT_EQ(search.folder, c.folder) << c.what;
    // The first row shows that found() means a place was chosen, not that it exists: /mine.pem is
    // in neither set.
    EXPECT_TRUE(search.found()) << c.what;
  }
}

// An empty bundle (a failed update leaves one) or a folder under a bundle's
// name is no bundle, so that a good one further down the list serves.
TEST(TrustStoreTest, OnlyANonEmptyReadableFileCountsAsABundle) {
  testkit::TempDir dir;
  dir.write("empty.pem", "");
  // An opening line without a certificate is enough for the true result below: the check looks for
  // content and does not parse it.
  dir.write("bundle.pem", "-----BEGIN CERTIFICATE-----\n");
  std::filesystem::create_directory(dir.path() / "folder.pem");
  // pwd() is joined by plain concatenation, so it has to end in a separator, unlike path() above.
  EXPECT_FALSE(pathIsThere(dir.pwd() + "empty.pem", PathKind::File));
  EXPECT_FALSE(pathIsThere(dir.pwd() + "missing.pem", PathKind::File));
  EXPECT_FALSE(pathIsThere(dir.pwd() + "folder.pem", PathKind::File));
  EXPECT_TRUE(pathIsThere(dir.pwd() + "bundle.pem", PathKind::File));
  // Same path as the refused folder.pem above; the kind asked for makes the difference.
  EXPECT_TRUE(pathIsThere(dir.pwd() + "folder.pem", PathKind::Folder));
}

TEST(TrustStoreTest, ASearchThatFindsNothingNamesEveryPlaceItTriedAndSslCertFile) {
  // PREFIX is set so that the place built from it shows up: "/p" gives /p/etc/tls/cert.pem.
  const TrustStoreSearch search = searchOn({{{"PREFIX", "/p"}}, {}, {}});
  EXPECT_FALSE(search.found());
  // The comparison covers order too: six bundle files come before the two folders.
  const std::vector<std::string> tried = {"/etc/ssl/certs/ca-certificates.crt",
                                          "/etc/pki/tls/certs/ca-bundle.crt",
                                          "/etc/pki/ca-trust/extracted/pem/tls-ca-bundle.pem",
                                          "/etc/ssl/ca-bundle.pem",
                                          "/etc/ssl/cert.pem",
                                          "/p/etc/tls/cert.pem",
                                          "/etc/ssl/certs",
                                          "/system/etc/security/cacerts"};
  EXPECT_EQ(search.tried, tried);
  const std::string line = missingTrustStoreLine(search);
  for (const std::string& place : tried) EXPECT_NE(line.find(place), std::string::npos) << place;
  EXPECT_NE(line.find("SSL_CERT_FILE"), std::string::npos) << line;
  EXPECT_EQ(line.find('\n'), std::string::npos) << line;
}

}  // namespace
}  // namespace morvane::net
