#pragma once

#include <stdexcept>
#include <string>

namespace fb {

// A failure reported by the Firebird client library or the server. The message is the
// server's own formatted text; the code is the ISC error code (0 for errors of this layer).
class EFirebirdError : public std::runtime_error {
 public:
  EFirebirdError(const std::string& message, long code) : std::runtime_error(message), FCode(code) {}
  long Code() const { return FCode; }

 private:
  long FCode;
};

}  // namespace fb
