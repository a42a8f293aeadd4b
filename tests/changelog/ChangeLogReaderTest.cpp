/*
 * Tests TChangeLogReader against the change-log server fixture. They cover the text of row 1
 * coming back as UTF-8 whatever the column's encoding, a large text read whole, and the several
 * ways of having no text all reading as an empty string. They also check that errors after
 * connecting carry the server's or the reader's message, while connection errors carry a fixed
 * message with the reason in Detail. Each read reconnects, and a read costs two round trips. Where
 * a test loops over cases, each case begins with CreateTable so it starts from a fresh table.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>

#include "ChangeLogServerFixture.h"
#include "EChangeLogError.h"
#include "LoopbackSockets.h"
#include "TcpRelay.h"
#include "TChangeLogReader.h"

using namespace testsupport;

namespace {

using ChangeLogReaderOnServer = TChangeLogServerTest;

TEST_F(ChangeLogReaderOnServer, ReadsRowOneAsUtf8WhateverTheStoredEncoding) {
  struct TCase {
    const char* Name;
    const char* TextType;
    std::string Stored;
    std::string Shown;
  };
  // Stored is what goes into the column and Shown is what Read must return; in the third case
  // UTF-8 bytes held in a latin1 column come back unchanged.
  const TCase cases[] = {
      {"UTF-8 in a utf8mb4 column", "LONGTEXT CHARACTER SET utf8mb4",
       "Altera\xC3\xA7\xC3\xA3o n\xC2\xBA 2 \xE2\x86\x92 vers\xC3\xA3o 1.0 \xF0\x9F\x98\x80\r\nFim",
       "Altera\xC3\xA7\xC3\xA3o n\xC2\xBA 2 \xE2\x86\x92 vers\xC3\xA3o 1.0 \xF0\x9F\x98\x80\r\nFim"},
      {"Windows-1252 in a latin1 column", "LONGTEXT CHARACTER SET latin1",
       "Corre\xE7\xE3o do c\xE1lculo \x80 5,00\r\n",
       "Corre\xC3\xA7\xC3\xA3o do c\xC3\xA1lculo \xE2\x82\xAC 5,00\r\n"},
      {"UTF-8 bytes kept in a latin1 column", "TEXT CHARACTER SET latin1",
       "Corre\xC3\xA7\xC3\xA3o", "Corre\xC3\xA7\xC3\xA3o"},
      {"Windows-1252 in a binary column", "LONGBLOB", "caf\xE9", "caf\xC3\xA9"},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.Name);
    CreateTable(item.TextType);
    // Row 2 goes in first, so a reader that took the first row it found instead of ID 1 would
    // fail.
    InsertRow(2, "not this one");
    InsertRow(1, item.Stored);
    TChangeLogReader reader;
    EXPECT_EQ(reader.Read(Settings()), item.Shown);
    EXPECT_TRUE(reader.IsConnected());
  }
}

TEST_F(ChangeLogReaderOnServer, ReadsOneHundredKilobytesWhole) {
  std::string text;
  // Lines are added until the text reaches at least 100 KiB, so its final size is a little over
  // 102400 bytes.
  for (int line = 1; text.size() < 100 * 1024; ++line)
    text += "Vers\xC3\xA3o " + std::to_string(line) + ": corre\xC3\xA7\xC3\xA3o no c\xC3\xA1lculo.\r\n";
  InsertRow(1, text);
  TChangeLogReader reader;
  const std::string read = reader.Read(Settings());
  EXPECT_EQ(read.size(), text.size());
  // EXPECT_TRUE on == keeps gtest from printing both 100 KB texts on failure; the size check above
  // shows where they part.
  EXPECT_TRUE(read == text) << "the text differs";
}

TEST_F(ChangeLogReaderOnServer, NoTextForRowOneIsEmptyTextWithoutError) {
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"no rows", [] {}},
      {"only row 2", [&] { InsertRow(2, "two"); }},
      {"row 1 with NULL", [&] {
         // The table made by the fixture has three columns, so both values besides the ID are
         // NULL.
         Server().Execute(std::string("INSERT INTO ") + kDatabase +
                          ".LOGALTERACOES VALUES (1, NULL, NULL)");
       }},
      {"row 1 with empty text", [&] { InsertRow(1, ""); }},
  };
  for (const auto& [name, fill] : cases) {
    SCOPED_TRACE(name);
    CreateTable("LONGTEXT");
    fill();
    TChangeLogReader reader;
    // All four cases must read as empty text and leave the reader connected: no text is not an
    // error.
    EXPECT_EQ(reader.Read(Settings()), "");
    EXPECT_TRUE(reader.IsConnected());
  }
}

TEST_F(ChangeLogReaderOnServer, FailuresAfterConnectingCarryTheirMessage) {
  const std::string table = std::string(kDatabase) + ".LOGALTERACOES";
  // One reader serves all three reads, so a failed read must not stop the next one from working.
  TChangeLogReader reader;

  Server().Execute("DROP TABLE " + table);
  try {
    reader.Read(Settings());
    ADD_FAILURE() << "read without a table";
  } catch (const EChangeLogError& error) {
    // The server's message is passed on word for word.
    EXPECT_EQ(std::string(error.what()), "Table '" + table + "' doesn't exist");
  }

  Server().Execute("CREATE TABLE " + table + " (IDALTERACOES INT, TEXTO TEXT)");
  Server().Execute("INSERT INTO " + table + " VALUES (1, 'x')");
  try {
    reader.Read(Settings());
    ADD_FAILURE() << "read without the column";
  } catch (const EChangeLogError& error) {
    // This message comes from the reader itself: the query ran, but the result lacked the expected
    // column.
    EXPECT_EQ(std::string(error.what()), "Campo TEXTOALTERACOES nao encontrado em LOGALTERACOES.");
  }

  // Column names are not case-sensitive on the server, so neither are they here.
  Server().Execute("DROP TABLE " + table);
  Server().Execute("CREATE TABLE " + table + " (idalteracoes INT, textoalteracoes TEXT)");
  Server().Execute("INSERT INTO " + table + " VALUES (1, 'found')");
  EXPECT_EQ(reader.Read(Settings()), "found");
}

TEST_F(ChangeLogReaderOnServer, ConnectionFailuresSayErroDeConexao) {
  // TClosedPort supplies a port on which nothing listens.
  TClosedPort closed;
  struct TCase {
    const char* Name;
    std::function<void(TChangeLogSettings&)> Change;
    std::string Reason;  // part of the client library's message
  };
  const TCase cases[] = {
      {"nothing listening", [&](TChangeLogSettings& s) { s.Port = closed.Port(); },
       "Can't connect to server on '127.0.0.1'"},
      {"wrong password", [](TChangeLogSettings& s) { s.Password = "wrong"; }, "Access denied"},
      {"unknown account", [](TChangeLogSettings& s) { s.User = "nobody"; }, "Access denied"},
      {"unknown database", [](TChangeLogSettings& s) { s.Database = "qarn_nowhere"; }, "qarn_nowhere"},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.Name);
    TChangeLogSettings settings = Settings();
    item.Change(settings);
    TChangeLogReader reader;
    try {
      reader.Read(settings);
      ADD_FAILURE() << "connected";
    } catch (const EChangeLogConnectionError& error) {
      EXPECT_EQ(std::string(error.what()), "Erro de Conex\xC3\xA3o");
      // what() stays fixed for every cause, while Detail holds the client library's reason and
      // never the password.
      EXPECT_NE(error.Detail().find(item.Reason), std::string::npos) << error.Detail();
      EXPECT_EQ(error.Detail().find(kPassword), std::string::npos) << error.Detail();
    }
    EXPECT_FALSE(reader.IsConnected());
  }
}

TEST_F(ChangeLogReaderOnServer, EachReadClosesTheLastConnectionAndReadsAnew) {
  InsertRow(1, "first");
  TChangeLogReader reader;
  EXPECT_EQ(reader.Read(Settings()), "first");
  // The row changes between the reads, so the second read must go back to the server instead of
  // reusing the first text.
  Server().Execute(std::string("UPDATE ") + kDatabase +
                   ".LOGALTERACOES SET TEXTOALTERACOES = 'second'");
  EXPECT_EQ(reader.Read(Settings()), "second");
  EXPECT_TRUE(reader.IsConnected());
  reader.Close();
  EXPECT_FALSE(reader.IsConnected());
}

TEST_F(ChangeLogReaderOnServer, AReadTakesTwoRoundTripsAfterTheServersGreeting) {
  InsertRow(1, "text");
  // The relay sits between the reader and the server and counts round trips.
  TTcpRelay relay(Server().Port(), std::chrono::milliseconds(5));
  TChangeLogSettings settings = Settings();
  settings.Port = relay.Port();
  TChangeLogReader reader;
  EXPECT_EQ(reader.Read(settings), "text");
  // The login, then the query with its whole result.
  EXPECT_EQ(relay.RoundTrips(), 2);
}

}  // namespace
