#pragma once

#include <memory>
#include <string>
#include <vector>

namespace Firebird {
class IAttachment;
}

namespace fb {

// One attachment to a Firebird database. A plain file path opens the file embedded,
// in-process; "host:path" and the other remote forms go to a server.
//
// The parameter list holds "name=value" lines as the connection takes them:
// "user_name=", "password=" and "lc_ctype=" are understood.
class TFbConnection {
 public:
  TFbConnection();
  ~TFbConnection();  // detaches when still open
  TFbConnection(const TFbConnection&) = delete;
  TFbConnection& operator=(const TFbConnection&) = delete;

  const std::string& DatabaseName() const { return FDatabaseName; }
  // Raises EFirebirdError when the connection is open and the name differs.
  void SetDatabaseName(const std::string& name);

  std::vector<std::string>& Params() { return FParams; }
  const std::vector<std::string>& Params() const { return FParams; }

  // Attaches with the parameter list. Raises EFirebirdError with the server's message, or
  // "Database name is missing" for an empty name. Opening an open connection does nothing.
  void Open();
  // Detaches; closing a closed connection does nothing.
  void Close();
  bool IsOpen() const;

  // The attachment, for the transactions and statements of this layer. Raises when closed.
  Firebird::IAttachment* Attachment() const;

 private:
  std::string FDatabaseName;
  std::vector<std::string> FParams;
  Firebird::IAttachment* FAttachment = nullptr;
};

}  // namespace fb
