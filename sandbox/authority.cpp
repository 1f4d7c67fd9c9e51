/*
 * Makes certificate chains with OpenSSL and keeps them as PEM files in a temporary folder for the
 * life of the process. A self-signed CA is created first, then server certificates are signed with
 * its key, and their paths are collected in an Authority. One static Holder owns both folder and
 * paths: the first call of throwawayAuthority builds it, and later calls return the same object.
 * The combined trust store is written from that CA file, so asking for it also triggers the build.
 */
#include "sandbox/authority.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

namespace morvane::sandbox {
namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Cert = std::unique_ptr<X509, decltype(&X509_free)>;

Key newKey() {
  Key key(EVP_EC_gen("P-256"), EVP_PKEY_free);
  if (!key) throw std::runtime_error("key generation failed");
  return key;
}

// Adds one extension, written in OpenSSL's configuration syntax. The context supplies the issuer
// and subject that some values are computed from, and no configuration database is attached.
// X509_add_ext stores a copy, so the local extension is freed here.
void addExtension(X509* cert, X509* issuer, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, issuer, cert, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  if (extension == nullptr) throw std::runtime_error("bad certificate extension");
  X509_add_ext(cert, extension, -1);
  X509_EXTENSION_free(extension);
}

// A certificate for `subjectKey`, signed by `issuerKey` (self-signed when
// `issuer` is null).
Cert makeCertificate(const char* commonName, EVP_PKEY* subjectKey, X509* issuer, EVP_PKEY* issuerKey, bool isCa,
                     long serial, const char* altNames = "IP:127.0.0.1,DNS:localhost") {
  Cert cert(X509_new(), X509_free);
  // Version numbers start at zero: 2 means X.509 v3, the version that allows extensions.
  X509_set_version(cert.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), serial);
  // Valid from an hour ago, which tolerates a slightly slow clock, until seven days from now.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 7L * 24 * 3600);
  X509_set_pubkey(cert.get(), subjectKey);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0);
  // When self-signed, the signer is the certificate itself, so its subject name must be filled in
  // before it is copied as the issuer name.
  X509* signer = issuer != nullptr ? issuer : cert.get();
  X509_set_issuer_name(cert.get(), X509_get_subject_name(signer));
  if (isCa) {
    addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:TRUE");
    addExtension(cert.get(), signer, NID_key_usage, "critical,keyCertSign,cRLSign");
  } else {
    addExtension(cert.get(), signer, NID_basic_constraints, "critical,CA:FALSE");
    addExtension(cert.get(), signer, NID_key_usage, "critical,digitalSignature");
    addExtension(cert.get(), signer, NID_ext_key_usage, "serverAuth");
    addExtension(cert.get(), signer, NID_subject_alt_name, altNames);
  }
  // "hash" is computed from the subject's public key, so X509_set_pubkey has to come earlier.
  addExtension(cert.get(), signer, NID_subject_key_identifier, "hash");
  // The signature covers every field above; anything changed after this line would invalidate it.
  // X509_sign returns 0 on failure.
  if (X509_sign(cert.get(), issuerKey, EVP_sha256()) == 0) throw std::runtime_error("signing failed");
  return cert;
}

void writeCertificate(const std::string& path, X509* cert) {
  FILE* file = std::fopen(path.c_str(), "wb");
  PEM_write_X509(file, cert);
  std::fclose(file);
}

void writeKey(const std::string& path, EVP_PKEY* key) {
  FILE* file = std::fopen(path.c_str(), "wb");
  PEM_write_PrivateKey(file, key, nullptr, nullptr, 0, nullptr, nullptr);
  std::fclose(file);
}

// A server certificate for `altNames`, signed by the authority `ca`.
ServerCertificate makeServerSignedBy(const std::filesystem::path& folder, const std::string& prefix, X509* ca,
                                     EVP_PKEY* caKey, const char* altNames, long serial) {
  Key serverKey = newKey();
  Cert server = makeCertificate("127.0.0.1", serverKey.get(), ca, caKey, false, serial, altNames);
  ServerCertificate files{(folder / (prefix + "-server.pem")).string(), (folder / (prefix + "-key.pem")).string()};
  writeCertificate(files.certFile, server.get());
  writeKey(files.keyFile, serverKey.get());
  return files;
}

// A loopback server certificate from a fresh authority, the authority's file
// when asked for, and one more certificate of that authority for another
// host's name.
ServerCertificate makeServer(const std::filesystem::path& folder, const std::string& prefix, std::string* caFile,
                             ServerCertificate* otherHost = nullptr) {
  Key caKey = newKey();
  // Serials must differ within one issuer: the CA takes 1, the loopback server 2 and the other
  // host's certificate 3. Each call has a CA of its own, so the numbers can repeat between calls.
  Cert ca = makeCertificate(("Morvane sandbox CA " + prefix).c_str(), caKey.get(), nullptr, caKey.get(), true, 1);
  // With a null caFile the CA certificate is never written, and its key is dropped on return, so
  // clients have no file with which to trust this chain.
  if (caFile != nullptr) {
    *caFile = (folder / (prefix + "-ca.pem")).string();
    writeCertificate(*caFile, ca.get());
  }
  if (otherHost != nullptr) {
    *otherHost = makeServerSignedBy(folder, prefix + "-other", ca.get(), caKey.get(), "DNS:other.example", 3);
  }
  return makeServerSignedBy(folder, prefix, ca.get(), caKey.get(), "IP:127.0.0.1,DNS:localhost", 2);
}

struct Holder {
  Holder() {
    // A fresh folder of our own (mode 0700): the keys never sit where
    // another user could have placed or could read them.
    std::string pattern = (std::filesystem::temp_directory_path() / "morvane-ca-XXXXXX").string();
    // mkdtemp replaces the six X's in place, so the path is known only after the call and pattern
    // must be writable.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot create a temporary folder");
    folder = pattern;
    certificates.trusted = makeServer(folder, "trusted", &certificates.caFile, &certificates.otherHost);
    certificates.untrusted = makeServer(folder, "untrusted", nullptr);
  }
  ~Holder() {
    // The error_code overload reports a failed removal without throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
  std::filesystem::path folder;
  Authority certificates;
};

}  // namespace

const Authority& throwawayAuthority() {
  // Initialisation of a function-local static is thread-safe, so concurrent first callers share
  // one Holder. The reference stays valid until static destruction at exit.
  static const Holder holder;
  return holder.certificates;
}

int writeSystemStoreWithAuthority(const std::string& file) {
  {
    // The inner block closes the output before the file is reopened for counting; otherwise
    // buffered text could be missed.
    std::ofstream out(file);
    std::ifstream system("/etc/ssl/certs/ca-certificates.crt");
    std::ifstream test(throwawayAuthority().caFile);
    out << system.rdbuf() << test.rdbuf();
  }
  int certificates = 0;
  std::ifstream in(file);
  // Counts BEGIN lines that match exactly: a system store with 140 of them gives 141 with the
  // throwaway CA.
  for (std::string line; std::getline(in, line);) certificates += line == "-----BEGIN CERTIFICATE-----";
  return certificates;
}

}  // namespace morvane::sandbox
