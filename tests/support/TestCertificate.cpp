/*
 * Runs openssl through the shell with its output discarded to make a one-day RSA key and
 * certificate, and raises on any non-zero status.
 */
#include "TestCertificate.h"

#include <cstdlib>
#include <stdexcept>

namespace testsupport {

TTestCertificate::TTestCertificate() {
  const std::string command =
      "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
      "-addext subjectAltName=IP:127.0.0.1 -keyout " +
      KeyFile() + " -out " + CertificateFile() + " >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0)
    throw std::runtime_error("openssl could not make a certificate");
}

}  // namespace testsupport
