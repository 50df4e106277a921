#pragma once
// Certificates for local HTTPS tests, made at run time: a certificate authority of its own and
// server certificates it signs for given host names and addresses. Keys are ECDSA P-256; the
// certificates are valid from an hour ago for two days. Never use them outside tests.
#include <filesystem>
#include <string>
#include <vector>

namespace eng {

/// A server certificate and its private key, both PEM.
struct IssuedCertificate {
  std::string certificatePem;
  std::string privateKeyPem;
};

class TestCertificateAuthority {
 public:
  /// Makes the authority's key and self-signed certificate; throws std::runtime_error on failure.
  explicit TestCertificateAuthority(std::string commonName = "Korvessa Local Test CA");
  /// Removes the certificate file, when one was written.
  ~TestCertificateAuthority();
  TestCertificateAuthority(const TestCertificateAuthority&) = delete;
  TestCertificateAuthority& operator=(const TestCertificateAuthority&) = delete;

  const std::string& certificatePem() const { return certificatePem_; }
  /// The certificate in a temporary PEM file of its own, for clients to trust; written on the
  /// first call, removed with the authority.
  const std::filesystem::path& certificateFile();

  /// A server certificate for the hosts: each entry an IPv4/IPv6 address or a DNS name; the first
  /// is also the common name. Throws std::runtime_error on failure.
  IssuedCertificate Issue(const std::vector<std::string>& hosts) const;

 private:
  std::string commonName_;
  std::string certificatePem_;
  std::string privateKeyPem_;
  std::filesystem::path file_;
};

}  // namespace eng
