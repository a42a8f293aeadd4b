#include "FbApi.h"

#ifndef _WIN32
#include <langinfo.h>
#endif

#include <algorithm>
#include <clocale>
#include <string>
#include <vector>

namespace fb {

namespace {

// The client library turns database file names into the system's character set, the one of
// the process's LC_CTYPE, and they are UTF-8 here: names typed in the window, given on the
// command line or read from the settings. Under a locale that is not UTF-8 (the C locale of
// a service, say) no accented name would open, so the character classes become UTF-8 ones:
// the user's own when they are, otherwise C.UTF-8. Nothing else of the locale changes.
void UseUtf8FileNames() {
#ifndef _WIN32
  auto isUtf8 = [] {
    std::string codeset = nl_langinfo(CODESET);
    return codeset == "UTF-8" || codeset == "utf8";
  };
  if (isUtf8()) return;
  if (std::setlocale(LC_CTYPE, "") && isUtf8()) return;
  std::setlocale(LC_CTYPE, "C.UTF-8");
#endif
}

}  // namespace

Firebird::IMaster* Master() {
  static Firebird::IMaster* master = [] {
    UseUtf8FileNames();
    return Firebird::fb_get_master_interface();
  }();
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

void CloseCursor(Firebird::IResultSet* ACursor) {
  try {
    FbCall([&] {
      TFbStatus status;
      ACursor->close(&status);  // releases the cursor when it succeeds
    });
  } catch (const EFirebirdError&) {
    ACursor->release();
    throw;
  }
}

Firebird::IStatement* PrepareStatement(Firebird::IAttachment* AAttachment,
                                       Firebird::ITransaction* ATransaction,
                                       const std::string& ASql) {
  return FbCall([&] {
    TFbStatus status;
    return AAttachment->prepare(&status, ATransaction, static_cast<unsigned>(ASql.size()),
                                ASql.c_str(), SQL_DIALECT_V6,
                                Firebird::IStatement::PREPARE_PREFETCH_METADATA);
  });
}

Firebird::IMessageMetadata* OutputMetadata(Firebird::ThrowStatusWrapper* AStatus,
                                           Firebird::IStatement* AStatement,
                                           const TOutputCharSets& AOutputCharSets) {
  TFbRef<Firebird::IMessageMetadata> out(AStatement->getOutputMetadata(AStatus));
  if (!AOutputCharSets.empty()) {
    TFbRef<Firebird::IMetadataBuilder> builder(out->getBuilder(AStatus));
    for (const auto& [index, charSet] : AOutputCharSets) {
      builder->setCharSet(AStatus, static_cast<unsigned>(index), charSet.first);
      builder->setLength(AStatus, static_cast<unsigned>(index), charSet.second);
    }
    out.Reset(builder->getMetadata(AStatus));
  }
  return out.Detach();
}

}  // namespace fb
