#include "FbApi.h"

#include <algorithm>
#include <string>
#include <vector>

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
  // The text is as long as its arguments (a long database path makes it long): the buffer
  // is large, and only the length the library reports is read.
  std::vector<char> buffer(64 * 1024);
  unsigned length = Util()->formatStatus(buffer.data(), static_cast<unsigned>(buffer.size() - 1),
                                         e.getStatus());
  std::string text(buffer.data(), std::min<size_t>(length, buffer.size() - 1));
  text = text.substr(0, text.find('\0'));
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  const ISC_STATUS* vector = e.getStatus()->getErrors();
  long code = (vector && vector[0] == isc_arg_gds) ? static_cast<long>(vector[1]) : 0;
  return EFirebirdError(text, code);
}

}  // namespace fb
