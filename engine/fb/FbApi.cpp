#include "FbApi.h"

#include <string>

namespace fb {

Firebird::IMaster* Master() {
  static Firebird::IMaster* master = Firebird::fb_get_master_interface();
  return master;
}

Firebird::IUtil* Util() { return Master()->getUtilInterface(); }

Firebird::IProvider* Provider() {
  // Kept for the life of the process: the client library outlives every caller.
  static Firebird::IProvider* provider = Master()->getDispatcher();
  return provider;
}

EFirebirdError ToError(const Firebird::FbException& e) {
  char buffer[2048];
  Util()->formatStatus(buffer, sizeof(buffer), e.getStatus());
  std::string text(buffer);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  const ISC_STATUS* vector = e.getStatus()->getErrors();
  long code = (vector && vector[0] == isc_arg_gds) ? static_cast<long>(vector[1]) : 0;
  return EFirebirdError(text, code);
}

}  // namespace fb
