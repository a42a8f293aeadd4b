#include "TFbConnection.h"

#include "DatabaseName.h"
#include "FbApi.h"

namespace fb {

using namespace Firebird;

namespace {

std::string ParamValue(const std::vector<std::string>& params, const std::string& key,
                       bool& found) {
  found = false;
  for (const auto& line : params) {
    auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    if (line.compare(0, eq, key) == 0) {
      found = true;
      return line.substr(eq + 1);
    }
  }
  return {};
}

}  // namespace

TFbConnection::TFbConnection() = default;

TFbConnection::~TFbConnection() {
  if (!FAttachment) return;
  try {
    Close();
  } catch (const EFirebirdError&) {
    // A destructor cannot report; the attachment is dropped below all the same.
  }
  if (FAttachment) std::exchange(FAttachment, nullptr)->release();
}

void TFbConnection::SetDatabaseName(const std::string& name) {
  if (name == FDatabaseName) return;
  if (IsOpen()) throw EFirebirdError("Cannot change the database name of an open connection", 0);
  FDatabaseName = name;
}

bool TFbConnection::IsOpen() const { return FAttachment != nullptr; }

void TFbConnection::Open() {
  if (IsOpen()) return;
  if (FDatabaseName.empty()) throw EFirebirdError("Database name is missing", 0);
  FAttachment = FbCall([&] {
    TFbStatus status;
    TFbDisposable<IXpbBuilder> builder(
        Util()->getXpbBuilder(&status, IXpbBuilder::DPB, nullptr, 0));
    // The name is UTF-8 text, whatever the process's locale: a path with accents opens as
    // the file it names.
    builder->insertTag(&status, isc_dpb_utf8_filename);
    // An embedded file is closed as soon as this process lets it go, whatever linger the
    // database sets: isql, another process, takes it over right after.
    if (!IsServerDatabaseName(FDatabaseName)) builder->insertInt(&status, isc_dpb_nolinger, 1);
    bool found = false;
    std::string user = ParamValue(FParams, "user_name", found);
    if (found) builder->insertString(&status, isc_dpb_user_name, user.c_str());
    std::string password = ParamValue(FParams, "password", found);
    if (found) builder->insertString(&status, isc_dpb_password, password.c_str());
    std::string charset = ParamValue(FParams, "lc_ctype", found);
    if (found) builder->insertString(&status, isc_dpb_lc_ctype, charset.c_str());
    return Provider()->attachDatabase(&status, FDatabaseName.c_str(),
                                      builder->getBufferLength(&status),
                                      builder->getBuffer(&status));
  });
}

void TFbConnection::Close() {
  if (!FAttachment) return;
  FbCall([&] {
    TFbStatus status;
    FAttachment->detach(&status);  // releases the interface when it succeeds
  });
  FAttachment = nullptr;
}

IAttachment* TFbConnection::Attachment() const {
  if (!FAttachment) throw EFirebirdError("Database not open", 0);
  return FAttachment;
}

}  // namespace fb
