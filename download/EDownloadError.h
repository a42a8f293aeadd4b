#pragma once

#include <stdexcept>
#include <string>

// An error that ends a download command at once: a partial file that cannot be opened, a file
// that cannot be deleted or renamed. A row that merely fails (no usable file name, unreachable
// server, time-out, error answer, a full disk) raises nothing: StartDownload reports it.
class EDownloadError : public std::runtime_error {
 public:
  explicit EDownloadError(const std::string& message, int ASystemError = 0)
      : std::runtime_error(message), FSystemError(ASystemError) {}
  // The errno of the file operation that failed; 0 when none is known.
  int SystemError() const { return FSystemError; }

 private:
  int FSystemError;
};

// The download list could not be loaded or is used while closed.
class EDownloadListError : public std::runtime_error {
 public:
  explicit EDownloadListError(const std::string& message) : std::runtime_error(message) {}
};
