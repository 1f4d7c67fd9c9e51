#include "net/trust_store.h"

#include <utility>
#include <vector>

#include "sys/files.h"
#include "sys/system.h"

namespace morvane::net {

namespace {

// The bundles of common systems, in the order they are tried.
constexpr const char* kBundles[] = {
    "/etc/ssl/certs/ca-certificates.crt",                 // Debian, Ubuntu
    "/etc/pki/tls/certs/ca-bundle.crt",                   // Fedora, RHEL
    "/etc/pki/ca-trust/extracted/pem/tls-ca-bundle.pem",  // Fedora, RHEL
    "/etc/ssl/ca-bundle.pem",                             // openSUSE
    "/etc/ssl/cert.pem",                                  // Alpine, OpenWrt
};
constexpr char kAndroidTerminalBundle[] = "/etc/tls/cert.pem";  // under $PREFIX
constexpr const char* kFolders[] = {"/etc/ssl/certs", "/system/etc/security/cacerts"};

}  // namespace

bool pathIsThere(const std::string& path, PathKind kind) {
  // An empty or unreadable bundle must not block a good one further down.
  return kind == PathKind::File ? sys::isReadableNonEmptyFile(path) : sys::isFolder(path);
}

TrustStoreSearch findTrustStore(const sys::EnvironmentLookup& lookup, const PathProbe& isThere) {
  TrustStoreSearch search;
  if (const auto file = lookup("SSL_CERT_FILE"); file && !file->empty()) {
    search.file = *file;  // the user's choice stands, even where nothing is
    return search;
  }
  if (const auto folder = lookup("SSL_CERT_DIR"); folder && !folder->empty()) {
    search.folder = *folder;
    return search;
  }
  // The bundles first, then the folders.
  std::vector<std::pair<std::string, PathKind>> places;
  for (const char* bundle : kBundles) places.emplace_back(bundle, PathKind::File);
  if (const auto prefix = lookup("PREFIX"); prefix && !prefix->empty()) {
    places.emplace_back(*prefix + kAndroidTerminalBundle, PathKind::File);
  }
  for (const char* folder : kFolders) places.emplace_back(folder, PathKind::Folder);
  for (const auto& [place, kind] : places) {
    search.tried.push_back(place);
    if (isThere(place, kind)) {
      (kind == PathKind::File ? search.file : search.folder) = place;
      return search;
    }
  }
  return search;
}

TrustStoreSearch systemTrustStore(const sys::EnvironmentLookup& lookup) {
  if (sys::hasCertificateStore()) return findTrustStore(lookup, [](const std::string&, PathKind) { return false; });
  return findTrustStore(lookup, pathIsThere);
}

bool trustStoreMissing(const TrustStoreSearch& search) { return !search.found() && !sys::hasCertificateStore(); }

std::string missingTrustStoreLine(const TrustStoreSearch& search) {
  std::string places;
  for (const std::string& place : search.tried) places += (places.empty() ? "" : "、") + place;
  return "找不到受信任的根证书（已查找 " + places +
         "），所有 https 请求都将失败；请用 SSL_CERT_FILE 指定证书包文件（或用 SSL_CERT_DIR 指定证书目录）";
}

}  // namespace morvane::net
