// Where the certificates that every connection trusts are found, on any
// system the program may find itself on: SSL_CERT_FILE, then SSL_CERT_DIR,
// then the bundle files and folders that common systems keep. Nothing here
// turns verification off: a run without a trust store fails every request.
// Pure but for the probe given; safe from any thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "sys/environment.h"

namespace morvane::net {

struct TrustStoreSearch {
  std::string file;                // a PEM bundle of CA certificates
  std::string folder;              // a folder of hashed CA certificates
  std::vector<std::string> tried;  // every place looked at, in order
  bool found() const { return !file.empty() || !folder.empty(); }
};

enum class PathKind { File, Folder };
// True when `path` is there as that kind of thing.
using PathProbe = std::function<bool(const std::string& path, PathKind kind)>;

// The probe over the file system: a file counts when it is a regular file
// that holds something and can be read.
bool pathIsThere(const std::string& path, PathKind kind);

// SSL_CERT_FILE when set, as it stands; else SSL_CERT_DIR; else the first of
// the well-known bundles (Debian and Ubuntu, Fedora and RHEL, openSUSE,
// Alpine and OpenWrt, the Android terminal's under $PREFIX) and folders that
// is there.
TrustStoreSearch findTrustStore(const sys::EnvironmentLookup& lookup, const PathProbe& isThere);

// The search a run makes. Windows keeps a certificate store of its own, which
// serves unless SSL_CERT_FILE or SSL_CERT_DIR names another: there a path
// like /etc/ssl would be a folder that any user may create.
TrustStoreSearch systemTrustStore(const sys::EnvironmentLookup& lookup);
// True when the run has nothing to verify against.
bool trustStoreMissing(const TrustStoreSearch& search);

// The console line for a search that found nothing.
std::string missingTrustStoreLine(const TrustStoreSearch& search);

}  // namespace morvane::net
