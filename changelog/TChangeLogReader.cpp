#include "TChangeLogReader.h"

#include <mysql.h>
#include <mysqld_error.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "EChangeLogError.h"
#include "text/TextRules.h"
#include "text/Utf8.h"

namespace {

// The text's size comes first, in the same round trip, so that an oversized text is refused
// before a byte of it is read.
constexpr const char* kQuery =
    "SELECT LENGTH(TEXTOALTERACOES) FROM LOGALTERACOES WHERE IDALTERACOES = 1;"
    "SELECT * FROM LOGALTERACOES WHERE IDALTERACOES = 1";
constexpr const char* kTextColumn = "TEXTOALTERACOES";
constexpr unsigned kConnectTimeoutSeconds = 10;
// A server that stops answering after the connection must not hold the reading thread, and
// with it the window's closing, for ever.
constexpr unsigned kReadWriteTimeoutSeconds = 30;
// The login methods that never hand the password over: the native one and ed25519 prove it
// with a hash or a signature. A server, or whoever poses as one, that asks for
// mysql_clear_password, dialog, or an RSA-wrapped password of its own choosing gets nothing.
constexpr const char* kHashedLoginMethods = "mysql_native_password,client_ed25519";
// The largest change log read. The client library also refuses a row that comes with much
// more than its announced size, so that a huge row never reaches memory whole; the margin is
// for the row's other columns.
constexpr size_t kMaxTextBytes = size_t{16} << 20;
constexpr size_t kMaxRowBytes = kMaxTextBytes + (size_t{1} << 20);
constexpr const char* kTextTooLargeMessage = "O texto das alterações passa do limite de 16 MB.";

// The client library's global set-up is not thread-safe; mysql_init would otherwise run it
// on whichever thread connects first.
void InitClientLibrary() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (mysql_library_init(0, nullptr, nullptr) != 0)
      throw EChangeLogConnectionError("the MariaDB client library could not be initialised");
  });
}

// Server and client messages may quote names in any encoding; the screen gets UTF-8.
std::string MessageOf(MYSQL* AConnection) { return ToDisplayText(mysql_error(AConnection)); }

EChangeLogError MissingColumnError() {
  return EChangeLogError(Format("Campo %s nao encontrado em LOGALTERACOES.", kTextColumn));
}

EChangeLogError QueryError(MYSQL* AConnection) {
  if (mysql_errno(AConnection) == ER_BAD_FIELD_ERROR)
    return MissingColumnError();
  return EChangeLogError(MessageOf(AConnection));
}

void SetOption(MYSQL* AConnection, mysql_option AOption, const void* AValue) {
  if (mysql_options(AConnection, AOption, AValue) != 0)
    throw EChangeLogConnectionError("the client library refused a connection option");
}

}  // namespace

void TChangeLogReader::TConnectionCloser::operator()(st_mysql* AConnection) const {
  mysql_close(AConnection);
}

void TChangeLogReader::TResultFreer::operator()(st_mysql_res* AResult) const {
  mysql_free_result(AResult);
}

TChangeLogReader::TChangeLogReader() = default;
TChangeLogReader::~TChangeLogReader() = default;

void TChangeLogReader::Close() {
  FResult.reset();
  FConnection.reset();
}

std::string TChangeLogReader::Read(const TChangeLogSettings& ASettings) {
  Close();
  if (!ASettings.HasHost()) return {};
  Connect(ASettings);
  return QueryText();
}

void TChangeLogReader::Connect(const TChangeLogSettings& ASettings) {
  InitClientLibrary();
  std::unique_ptr<st_mysql, TConnectionCloser> connection(mysql_init(nullptr));
  if (!connection) throw EChangeLogConnectionError("out of memory");
  MYSQL* handle = connection.get();
  // The settings name a host and a port: never a local socket, also for "localhost".
  const unsigned tcp = MYSQL_PROTOCOL_TCP;
  SetOption(handle, MYSQL_OPT_PROTOCOL, &tcp);
  SetOption(handle, MYSQL_OPT_CONNECT_TIMEOUT, &kConnectTimeoutSeconds);
  SetOption(handle, MYSQL_OPT_READ_TIMEOUT, &kReadWriteTimeoutSeconds);
  SetOption(handle, MYSQL_OPT_WRITE_TIMEOUT, &kReadWriteTimeoutSeconds);
  // The "binary" character set makes the server send the stored bytes without converting
  // them; ToDisplayText then decides how they read. It costs no extra round trip.
  SetOption(handle, MYSQL_SET_CHARSET_NAME, "binary");
  // A server must never be able to ask for one of the operator's files.
  const unsigned noLocalFiles = 0;
  SetOption(handle, MYSQL_OPT_LOCAL_INFILE, &noLocalFiles);
  SetOption(handle, MARIADB_OPT_RESTRICTED_AUTH, kHashedLoginMethods);
  SetOption(handle, MYSQL_OPT_MAX_ALLOWED_PACKET, &kMaxRowBytes);
  // TLS whenever the server offers it. Required, the certificate must be one the system's
  // store trusts for the host name, or the login is not sent at all.
  const my_bool useTls = 1;
  SetOption(handle, MYSQL_OPT_SSL_ENFORCE, &useTls);
  if (ASettings.RequireTls) {
    const my_bool verify = 1;
    SetOption(handle, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &verify);
  }
  if (!mysql_real_connect(handle, ASettings.Host.c_str(), ASettings.User.c_str(),
                          ASettings.Password.c_str(), ASettings.Database.c_str(), ASettings.Port,
                          nullptr, CLIENT_MULTI_STATEMENTS))
    throw EChangeLogConnectionError(MessageOf(handle));
  FConnection = std::move(connection);
}

unsigned long long TChangeLogReader::AnnouncedTextSize() {
  MYSQL* handle = FConnection.get();
  std::unique_ptr<st_mysql_res, TResultFreer> result(mysql_store_result(handle));
  if (!result) throw QueryError(handle);
  MYSQL_ROW row = mysql_fetch_row(result.get());
  return row && row[0] ? std::strtoull(row[0], nullptr, 10) : 0;
}

std::string TChangeLogReader::QueryText() {
  MYSQL* handle = FConnection.get();
  if (mysql_real_query(handle, kQuery, std::strlen(kQuery)) != 0) throw QueryError(handle);
  if (AnnouncedTextSize() > kMaxTextBytes) {
    // The text is never read: the connection goes, and the oversized answer with it.
    Close();
    throw EChangeLogError(kTextTooLargeMessage);
  }
  if (mysql_next_result(handle) != 0) throw QueryError(handle);
  std::unique_ptr<st_mysql_res, TResultFreer> result(mysql_store_result(handle));
  if (!result) throw QueryError(handle);

  const unsigned count = mysql_num_fields(result.get());
  const MYSQL_FIELD* fields = mysql_fetch_fields(result.get());
  unsigned column = 0;
  while (column < count && !SameText(fields[column].name, kTextColumn)) ++column;
  if (column == count)
    throw MissingColumnError();

  std::string bytes;
  if (MYSQL_ROW row = mysql_fetch_row(result.get()); row && row[column]) {
    const unsigned long length = mysql_fetch_lengths(result.get())[column];
    if (length > kMaxTextBytes) throw EChangeLogError(kTextTooLargeMessage);
    bytes.assign(row[column], length);
  }
  FResult = std::move(result);
  return ToDisplayText(bytes);
}
