#pragma once

#include <memory>
#include <string>

#include "TChangeLogSettings.h"

struct st_mysql;
struct st_mysql_res;

// Reads the product's change log: the column TEXTOALTERACOES of the row whose IDALTERACOES
// is 1 in the table LOGALTERACOES on the change-log server, through MariaDB Connector/C.
//
// The connection and the query's result stay with this object after a read, until the next
// read or its destruction. One thread at a time may use it; it need not be the thread that
// created it.
class TChangeLogReader {
 public:
  TChangeLogReader();
  ~TChangeLogReader();
  TChangeLogReader(const TChangeLogReader&) = delete;
  TChangeLogReader& operator=(const TChangeLogReader&) = delete;

  // Closes an earlier connection, connects with ASettings (waiting at most 10 s for the
  // server to answer, and at most 30 s for each later answer), runs "SELECT * FROM
  // LOGALTERACOES WHERE IDALTERACOES = 1" (after the text's LENGTH, in the same round trip)
  // and returns the text of TEXTOALTERACOES in the first row, as UTF-8: the stored bytes
  // unchanged when they are valid UTF-8, otherwise read as Windows-1252.
  //
  // The connection uses TLS whenever the server offers it (ASettings.RequireTls: only TLS to a
  // trusted certificate), and the login only methods that never send the password itself
  // (mysql_native_password, client_ed25519).
  //
  // Returns empty text when there is no such row or the column is NULL, and without
  // connecting when ASettings names no host. Raises EChangeLogConnectionError when the
  // connection cannot be opened (a server that asks for another login method, or offers no
  // TLS where it is required, included), and EChangeLogError with the server's message when
  // something fails after connecting (a missing table or column included, and a row whose
  // other columns take more than 1 MiB beside the text), or "O texto das alterações passa do
  // limite de 16 MB." for a text of more than 16 MiB, which is not read.
  std::string Read(const TChangeLogSettings& ASettings);

  // Whether the last read left a connection open.
  bool IsConnected() const { return FConnection != nullptr; }
  void Close();

 private:
  struct TConnectionCloser {
    void operator()(st_mysql* AConnection) const;
  };
  struct TResultFreer {
    void operator()(st_mysql_res* AResult) const;
  };

  void Connect(const TChangeLogSettings& ASettings);
  std::string QueryText();
  // The size in bytes of the text the query's first statement gives; 0 without a row.
  unsigned long long AnnouncedTextSize();

  std::unique_ptr<st_mysql, TConnectionCloser> FConnection;
  std::unique_ptr<st_mysql_res, TResultFreer> FResult;
};
