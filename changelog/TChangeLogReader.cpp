#include "TChangeLogReader.h"

#include <mysql.h>

#include <cstring>
#include <mutex>

#include "EChangeLogError.h"
#include "text/TextRules.h"
#include "text/Utf8.h"

namespace {

constexpr const char* kQuery = "SELECT * FROM LOGALTERACOES WHERE IDALTERACOES = 1";
constexpr const char* kTextColumn = "TEXTOALTERACOES";
constexpr unsigned kConnectTimeoutSeconds = 10;
// A server that stops answering after the connection must not hold the reading thread, and
// with it the window's closing, for ever.
constexpr unsigned kReadWriteTimeoutSeconds = 30;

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
  if (!mysql_real_connect(handle, ASettings.Host.c_str(), ASettings.User.c_str(),
                          ASettings.Password.c_str(), ASettings.Database.c_str(), ASettings.Port,
                          nullptr, 0))
    throw EChangeLogConnectionError(MessageOf(handle));
  FConnection = std::move(connection);
}

std::string TChangeLogReader::QueryText() {
  MYSQL* handle = FConnection.get();
  if (mysql_real_query(handle, kQuery, std::strlen(kQuery)) != 0)
    throw EChangeLogError(MessageOf(handle));
  std::unique_ptr<st_mysql_res, TResultFreer> result(mysql_store_result(handle));
  if (!result) throw EChangeLogError(MessageOf(handle));

  const unsigned count = mysql_num_fields(result.get());
  const MYSQL_FIELD* fields = mysql_fetch_fields(result.get());
  unsigned column = 0;
  while (column < count && !SameText(fields[column].name, kTextColumn)) ++column;
  if (column == count)
    throw EChangeLogError(Format("Campo %s nao encontrado em LOGALTERACOES.", kTextColumn));

  std::string bytes;
  if (MYSQL_ROW row = mysql_fetch_row(result.get()); row && row[column])
    bytes.assign(row[column], mysql_fetch_lengths(result.get())[column]);
  FResult = std::move(result);
  return ToDisplayText(bytes);
}
