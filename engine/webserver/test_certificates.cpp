/*
 * Builds X.509 certificates with OpenSSL and keeps them as PEM text between calls. The constructor
 * makes a key, signs its own certificate with it and stores both as strings; Issue parses those
 * strings back, makes a fresh key and certificate, and signs with the stored key. NewCertificate
 * fills in what both kinds share, and the issuer name and extensions must follow before signing,
 * because the signature covers them. certificateFile writes the authority's certificate to disk
 * once and records the path in file_, which the destructor uses to delete it.
 */
#include "engine/webserver/test_certificates.h"

#include <arpa/inet.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <stdexcept>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace eng {
namespace {

// Overloads pick the matching OpenSSL free function by pointer type, so one deleter serves all
// four handles and they are released when Fail throws.
struct Free {
  void operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }
  void operator()(X509* p) const { X509_free(p); }
  void operator()(BIO* p) const { BIO_free(p); }
  void operator()(X509_EXTENSION* p) const { X509_EXTENSION_free(p); }
};
using KeyPtr = std::unique_ptr<EVP_PKEY, Free>;
using CertPtr = std::unique_ptr<X509, Free>;
using BioPtr = std::unique_ptr<BIO, Free>;
using ExtPtr = std::unique_ptr<X509_EXTENSION, Free>;

[[noreturn]] void Fail(const std::string& what) { throw std::runtime_error("test certificates: " + what); }

KeyPtr NewKey() {
  KeyPtr key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
  if (!key) Fail("cannot make a key");
  return key;
}

std::string ToPem(X509* cert) {
  BioPtr bio(BIO_new(BIO_s_mem()));
  if (!bio || !PEM_write_bio_X509(bio.get(), cert)) Fail("cannot write a certificate");
  char* data = nullptr;
  // The pointer leads into the BIO's own buffer, which has no terminating zero, so the text is
  // copied by length before bio frees it.
  const long n = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<size_t>(n));
}

std::string ToPem(EVP_PKEY* key) {
  BioPtr bio(BIO_new(BIO_s_mem()));
  // A null cipher writes the key unencrypted, which is why KeyFromPem can read it without a
  // password.
  if (!bio || !PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr))
    Fail("cannot write a key");
  char* data = nullptr;
  const long n = BIO_get_mem_data(bio.get(), &data);
  return std::string(data, static_cast<size_t>(n));
}

CertPtr CertFromPem(const std::string& pem) {
  // The BIO reads straight from pem without copying, so pem must outlive it.
  BioPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  CertPtr cert(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
  if (!cert) Fail("cannot read a certificate");
  return cert;
}

KeyPtr KeyFromPem(const std::string& pem) {
  BioPtr bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
  KeyPtr key(PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr));
  if (!key) Fail("cannot read a key");
  return key;
}

void AddExtension(X509* cert, X509* issuer, int nid, const std::string& value) {
  X509V3_CTX ctx;
  X509V3_set_ctx_nodb(&ctx);
  // The issuer supplies the authority key identifier and cert supplies the key that "hash"
  // digests, so the public key must already be set.
  X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
  ExtPtr ext(X509V3_EXT_nconf_nid(nullptr, &ctx, nid, value.c_str()));
  // X509_add_ext stores a duplicate, so ext still frees its own; -1 appends at the end.
  if (!ext || !X509_add_ext(cert, ext.get(), -1)) Fail("cannot add extension " + value);
}

CertPtr NewCertificate(EVP_PKEY* subjectKey, const std::string& commonName) {
  CertPtr cert(X509_new());
  if (!cert) Fail("cannot make a certificate");
  // Versions count from zero: 2 means X.509 v3, the version that allows extensions.
  X509_set_version(cert.get(), 2);
  unsigned char serial[8];
  RAND_bytes(serial, sizeof(serial));
  // Clearing the top bit keeps the serial non-negative in a 64-bit long: a first byte of 0xFF
  // becomes 0x7F. Zero is replaced by 1 below, since a serial must be positive.
  serial[0] &= 0x7F;
  long value = 0;
  for (unsigned char b : serial) value = (value << 8) | b;
  ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), value == 0 ? 1 : value);
  // Offsets are seconds from now; the hour back tolerates a peer whose clock runs slightly slow.
  X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
  X509_gmtime_adj(X509_getm_notAfter(cert.get()), 2 * 86400);
  X509_set_pubkey(cert.get(), subjectKey);
  X509_NAME* name = X509_get_subject_name(cert.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(commonName.c_str()),
                             -1, -1, 0);
  return cert;
}

bool IsIpAddress(const std::string& host) {
  unsigned char buffer[16];
  return inet_pton(AF_INET, host.c_str(), buffer) == 1 || inet_pton(AF_INET6, host.c_str(), buffer) == 1;
}

}  // namespace

TestCertificateAuthority::TestCertificateAuthority(std::string commonName) : commonName_(std::move(commonName)) {
  KeyPtr key = NewKey();
  CertPtr cert = NewCertificate(key.get(), commonName_);
  X509_set_issuer_name(cert.get(), X509_get_subject_name(cert.get()));
  AddExtension(cert.get(), cert.get(), NID_basic_constraints, "critical,CA:TRUE");
  AddExtension(cert.get(), cert.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
  // Issue depends on this identifier: its "keyid:always" copies it from the issuer and fails if
  // there is none.
  AddExtension(cert.get(), cert.get(), NID_subject_key_identifier, "hash");
  if (!X509_sign(cert.get(), key.get(), EVP_sha256())) Fail("cannot sign the authority");
  certificatePem_ = ToPem(cert.get());
  privateKeyPem_ = ToPem(key.get());
}

TestCertificateAuthority::~TestCertificateAuthority() {
  if (!file_.empty()) {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove(file_, ec);
  }
}

const std::filesystem::path& TestCertificateAuthority::certificateFile() {
  if (!file_.empty()) return file_;
  std::string pattern = (std::filesystem::temp_directory_path() / "kv-test-ca-XXXXXX").string();
  // mkstemp creates the file and replaces the X's in place, so pattern then holds the real path.
  const int fd = ::mkstemp(pattern.data());
  if (fd < 0) Fail("cannot create the certificate file");
  const char* data = certificatePem_.data();
  size_t left = certificatePem_.size();
  while (left > 0) {
    // A write may take only part: with 700 bytes left and 500 written, the next pass sends the
    // last 200.
    const ssize_t n = ::write(fd, data, left);
    if (n <= 0) {
      ::close(fd);
      Fail("cannot write the certificate file");
    }
    data += n;
    left -= static_cast<size_t>(n);
  }
  ::close(fd);
  // Set only after the full write, so a failed call leaves file_ empty and the next call tries
  // again.
  file_ = pattern;
  return file_;
}

IssuedCertificate TestCertificateAuthority::Issue(const std::vector<std::string>& hosts) const {
  if (hosts.empty()) Fail("a server certificate needs a host");
  CertPtr issuer = CertFromPem(certificatePem_);
  KeyPtr issuerKey = KeyFromPem(privateKeyPem_);
  KeyPtr key = NewKey();
  CertPtr cert = NewCertificate(key.get(), hosts.front());
  X509_set_issuer_name(cert.get(), X509_get_subject_name(issuer.get()));
  std::string names;
  for (const std::string& host : hosts) {
    if (!names.empty()) names += ",";
    names += (IsIpAddress(host) ? "IP:" : "DNS:") + host;
  }
  AddExtension(cert.get(), issuer.get(), NID_basic_constraints, "critical,CA:FALSE");
  AddExtension(cert.get(), issuer.get(), NID_key_usage, "critical,digitalSignature");
  AddExtension(cert.get(), issuer.get(), NID_ext_key_usage, "serverAuth");
  AddExtension(cert.get(), issuer.get(), NID_subject_alt_name, names);
  AddExtension(cert.get(), issuer.get(), NID_authority_key_identifier, "keyid:always");
  if (!X509_sign(cert.get(), issuerKey.get(), EVP_sha256())) Fail("cannot sign a server certificate");
  return IssuedCertificate{ToPem(cert.get()), ToPem(key.get())};
}

}  // namespace eng
