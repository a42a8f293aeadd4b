#pragma once

#include <string>

#include "TempDatabase.h"

namespace testsupport {

// A self-signed certificate for 127.0.0.1 (its name and its subject alternative name), made by
// the openssl tool in a folder of its own that goes with this object. The system trusts it
// only where a test says so (SSL_CERT_FILE).
class TTestCertificate {
 public:
  // Raises std::runtime_error when openssl cannot make it.
  TTestCertificate();
  // PEM files.
  std::string CertificateFile() const { return FFolder.Path() + "cert.pem"; }
  std::string KeyFile() const { return FFolder.Path() + "key.pem"; }

 private:
  TTempFolder FFolder;
};

}  // namespace testsupport
