/*
 * Tests the INI layer and the settings and sync-table readers built on it. TIniFile reads and
 * writes single keys by profile rules. TSettings loads and saves the Databases and Backup keys
 * through it, keeping a file's byte order mark and every line it does not own. LoadSyncTables and
 * SyncKeyAdvice read, and advise on, [DataSync] Tables and the [TableDataComparer] keys. Each test
 * writes its input with WriteFile into a temporary folder, then checks what is read back or what
 * the file holds after a save.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "EUpdaterError.h"
#include "Fixtures.h"
#include "TempDatabase.h"
#include "settings/TIniFile.h"
#include "settings/TSettings.h"
#include "text/TextRules.h"
#include "text/Utf8.h"

using testsupport::ReadFile;
using testsupport::TTempFolder;
using Items = std::vector<std::string>;

namespace {

// Writes in binary so '\r' and '\n' reach the file as given; the name is fixed, so each call in a
// loop overwrites the previous case's file.
std::string WriteFile(const TTempFolder& folder, const std::string& text) {
  std::string path = folder.Path() + "QarnAtualizador.Ini";
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

TEST(IniFile, AByteOrderMarkIsReadThroughAndKept) {
  const std::string text = "[Databases]\r\nMasterDB=/dados/a\xC3\xA7\xC3\xA3o.fdb\r\n";
  const struct {
    const char* Name;
    TByteOrderMark Mark;
  } cases[] = {{"UTF-8", TByteOrderMark::Utf8},
               {"UTF-16 little-endian", TByteOrderMark::Utf16LittleEndian},
               {"UTF-16 big-endian", TByteOrderMark::Utf16BigEndian}};
  for (const auto& c : cases) {
    TTempFolder folder;
    // The same UTF-8 text encoded under each mark, so loading must decode it back to the same
    // bytes.
    std::string path = WriteFile(folder, EncodeWithByteOrderMark(text, c.Mark));
    TSettings settings = TSettings::Load(path);
    EXPECT_EQ(settings.MasterDB, "/dados/a\xC3\xA7\xC3\xA3o.fdb") << c.Name;
    settings.TargetDB = "/t.fdb";
    settings.Save(path);
    // The save keeps the mark it found and ends its lines with CR LF.
    TDecodedText saved = DecodeByteOrderMark(ReadFile(path));
    EXPECT_EQ(saved.Mark, c.Mark) << c.Name;
    EXPECT_NE(saved.Text.find("TargetDB=/t.fdb\r\n"), std::string::npos) << c.Name;
    EXPECT_EQ(TSettings::Load(path).MasterDB, settings.MasterDB) << c.Name;
  }
}

// Section and key match regardless of case. Values are trimmed and lose one matching pair of
// quotes, while a lone quote stays. The first of duplicate keys wins, even over a repeated
// section. Lines with no '=' and stray bytes are skipped.
TEST(IniFile, ReadingFollowsTheProfileRules) {
  const struct {
    const char* File;
    const char* Section;
    const char* Key;
    const char* Expected;
  } cases[] = {
      {"[Databases]\r\nMasterDB=/a.fdb\r\n", "databases", "masterdb", "/a.fdb"},
      {"[Databases]\nMasterDB =  /a b.fdb  \n", "Databases", "MasterDB", "/a b.fdb"},
      {"[Databases]\rMasterDB=\"/quoted.fdb\"\r", "Databases", "MasterDB", "/quoted.fdb"},
      {"[Databases]\nMasterDB='single'\n", "Databases", "MasterDB", "single"},
      {"[Databases]\nMasterDB=\"half\n", "Databases", "MasterDB", "\"half"},
      {"[A]\nK=first\nK=second\n[A]\nK=third\n", "A", "K", "first"},
      {"[A]\nno equals here\nK=v\n", "A", "K", "v"},
      {"[A]\nK=v\n", "B", "K", "<default>"},
      {"[A]\nK=v\n", "A", "Other", "<default>"},
      {"\x01\xff\xfe junk\n[A]\x7f\nK=v\n", "A", "K", "v"},
      {"", "A", "K", "<default>"},
  };
  TTempFolder folder;
  for (const auto& c : cases) {
    TIniFile ini(WriteFile(folder, std::string(c.File, std::char_traits<char>::length(c.File))));
    EXPECT_EQ(ini.ReadString(c.Section, c.Key, "<default>"), c.Expected) << c.File;
  }
  // A file that does not exist reads as empty, giving the default rather than an error.
  TIniFile missing(folder.Path() + "none.ini");
  EXPECT_EQ(missing.ReadString("A", "K", "d"), "d");
}

// Values are read as integers: any nonzero value is true, 0x and $ mark hexadecimal, and text that
// is not wholly a number, such as True or 1x, gives the default.
TEST(IniFile, BooleansAreIntegers) {
  const struct {
    const char* Value;
    bool Default;
    bool Expected;
  } cases[] = {{"1", false, true},  {"0", true, false},  {"7", false, true},  {"0x10", false, true},
               {"$0", true, false}, {"-1", false, true}, {"True", false, false}, {"True", true, true},
               {"", true, true},    {"1x", false, false}};
  TTempFolder folder;
  for (const auto& c : cases) {
    TIniFile ini(WriteFile(folder, std::string("[S]\nB=") + c.Value + "\n"));
    EXPECT_EQ(ini.ReadBool("S", "B", c.Default), c.Expected) << c.Value;
  }
}

TEST(IniFile, LongValuesAreCutTo2047Characters) {
  TTempFolder folder;
  std::string tables;
  // Builds a list longer than 3000 characters so the 2047 cut falls inside it.
  for (int i = 0; tables.size() < 3000; ++i) tables += "TABLE_" + std::to_string(i) + ",";
  std::string path = WriteFile(folder, "[DataSync]\nTables=" + tables + "\n");
  EXPECT_EQ(TIniFile(path).ReadString("DataSync", "Tables", ""), tables.substr(0, 2047));
  TStringList list;
  LoadSyncTables(list, path);
  EXPECT_EQ(list.Get(0), "TABLE_0");
  // LoadSyncTables splits the cut value, so its last entry is whatever piece the cut leaves,
  // possibly part of a name.
  EXPECT_EQ(list.Get(list.Count() - 1), SplitCommaText(tables.substr(0, 2047)).back());
}

TEST(IniFile, WritesKeepEveryOtherLine) {
  TTempFolder folder;
  std::string path = WriteFile(folder,
                               "; hand-written\n[DataSync]\nTables=CLIENTES\n\n[databases]\n"
                               "masterdb=/old.fdb\nUnknown=kept\n\n[Other]\nX=1\n");
  TSettings settings = TSettings::Load(path);
  EXPECT_EQ(settings.MasterDB, "/old.fdb");
  settings.MasterDB = "/new.fdb";
  settings.TargetDB = "/target.fdb";
  settings.Save(path);
  // Only changed and missing keys differ. masterdb keeps its lowercase name, and TargetDB and the
  // flags are added after the section's last key and before its blank line. A missing [Backup]
  // section goes at the end, and every line end becomes CR LF.
  EXPECT_EQ(ReadFile(path),
            "; hand-written\r\n[DataSync]\r\nTables=CLIENTES\r\n\r\n[databases]\r\nmasterdb=/new.fdb\r\n"
            "Unknown=kept\r\nTargetDB=/target.fdb\r\nMasterFromDatabase=1\r\nTargetFromDatabase=1\r\n"
            "\r\n[Other]\r\nX=1\r\n[Backup]\r\nBeforeUpdate=1\r\n");

  std::string fresh = folder.Path() + "fresh.ini";
  // A default TSettings writes every key it owns, with blank paths and each flag as 1.
  TSettings{}.Save(fresh);
  EXPECT_EQ(ReadFile(fresh),
            "[Databases]\r\nMasterDB=\r\nTargetDB=\r\nMasterFromDatabase=1\r\nTargetFromDatabase=1\r\n"
            "[Backup]\r\nBeforeUpdate=1\r\n");
  // A missing file loads as the defaults.
  TSettings defaults = TSettings::Load(folder.Path() + "missing.ini");
  EXPECT_TRUE(defaults.MasterFromDatabase);
  EXPECT_EQ(defaults.TargetDB, "");
}

TEST(IniFile, ARefusedWriteRaisesUnableToWrite) {
  TTempFolder folder;
  // A folder that does not exist makes the write fail.
  std::string path = folder.Path() + "no-such-folder/QarnAtualizador.Ini";
  try {
    TSettings{}.Save(path);
    FAIL();
  } catch (const EUpdaterError& e) {
    // The message carries the full path that was refused.
    EXPECT_EQ(std::string(e.what()), "Unable to write to " + path);
  }
}

TEST(IniFile, ASaveNeverFollowsAPlantedTemporaryName) {
  // A link planted where a fixed temporary name would be, pointing at a file of someone else's:
  // the save writes the settings, and the other file stays as it was.
  TTempFolder folder;
  std::string path = WriteFile(folder, "[Databases]\nMasterDB=/old.fdb\n");
  // A mode other than the default, so the last check can see that the saved file kept it.
  chmod(path.c_str(), 0640);
  std::string victim = folder.Path() + "victim.txt";
  std::ofstream(victim) << "untouched";
  // Links sit at the fixed names a save might use, path plus .tmp and path plus .XXXXXX, and all
  // point at victim.
  for (const char* planted : {".tmp", ".XXXXXX"}) symlink(victim.c_str(), (path + planted).c_str());
  TSettings settings = TSettings::Load(path);
  settings.MasterDB = "/new.fdb";
  settings.Save(path);
  EXPECT_EQ(ReadFile(victim), "untouched");
  EXPECT_EQ(TSettings::Load(path).MasterDB, "/new.fdb");
  struct stat info {};
  // lstat does not follow links, so a regular file here shows that the settings path was not
  // itself replaced by a link.
  ASSERT_EQ(lstat(path.c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0640u) << "the file keeps its permissions";
}

// Commas or spaces separate entries, and a quoted entry keeps its commas. An entry from
// [TableDataComparer] is added when TableNameMaster names something not already listed (compared
// without case), with CustomKeyFields after '=' and both sides trimmed.
TEST(SyncTables, TheListComesFromTablesAndTheComparerKeys) {
  const struct {
    const char* File;
    Items Expected;
  } cases[] = {
      {"[DataSync]\nTables=CLIENTES,CIDADES\n", {"CLIENTES", "CIDADES"}},
      {"[DataSync]\nTables=CLIENTES CIDADES\n", {"CLIENTES", "CIDADES"}},
      {"[DataSync]\nTables=CLIENTES,\"PEDIDOS=NUMERO,SERIE\"\n", {"CLIENTES", "PEDIDOS=NUMERO,SERIE"}},
      // A table with its keys alone in quotes keeps them, though the quotes of a whole value
      // are dropped; a quoted list of tables is split as ever.
      {"[DataSync]\nTables=\"PEDIDOS=NUMERO,SERIE\"\n", {"PEDIDOS=NUMERO,SERIE"}},
      {"[DataSync]\nTables=\"A,B\"\n", {"A", "B"}},
      {"[DataSync]\nTables='A,B'\n", {"A", "B"}},
      {"[DataSync]\nTables=\"PEDIDOS=NUMERO\",\"ITENS=PEDIDO,ITEM\"\n", {"PEDIDOS=NUMERO", "ITENS=PEDIDO,ITEM"}},
      {"[DataSync]\nTables=\"PEDIDOS=NUMERO\",SERIE\n", {"PEDIDOS=NUMERO", "SERIE"}},
      // Keys last, or followed by another table with keys: nothing to mistake.
      {"[DataSync]\nTables=CLIENTES,PEDIDOS=NUMERO\n", {"CLIENTES", "PEDIDOS=NUMERO"}},
      {"[DataSync]\nTables=PEDIDOS=NUMERO,ITENS=ITEM\n", {"PEDIDOS=NUMERO", "ITENS=ITEM"}},
      {"[DataSync]\nTables=PEDIDOS=NUMERO,\n", {"PEDIDOS=NUMERO", ""}},
      {"[DataSync]\nTables=,\n", {"", ""}},
      {"[DataSync]\nTables=CLIENTES\n[TableDataComparer]\nTableNameMaster=clientes\n", {"CLIENTES"}},
      {"[DataSync]\nTables=CLIENTES=ID\n[TableDataComparer]\nTableNameMaster=clientes\n",
       {"CLIENTES=ID", "clientes"}},
      {"[DataSync]\nTables=A\n[TableDataComparer]\nTableNameMaster= ITENS \nCustomKeyFields= PEDIDO, ITEM \n",
       {"A", "ITENS=PEDIDO, ITEM"}},
      {"[TableDataComparer]\nTableNameMaster=  \nCustomKeyFields=X\n", {}},
      {"", {}},
  };
  TTempFolder folder;
  for (const auto& c : cases) {
    // The list starts non-empty, so the cases show that loading replaces its contents.
    TStringList list{"stale"};
    LoadSyncTables(list, WriteFile(folder, c.File));
    EXPECT_EQ(list.Items(), c.Expected) << c.File;
  }
}

// Keys written without quotes and followed by a name: is it one more key, or a table? Read
// either way, a key list could be cut short and rows matched on too few keys; the list is
// refused, with both ways to write it.
TEST(SyncTables, KeysWithoutQuotesFollowedByANameAreRefused) {
  // The last case quotes only the name that follows, which still leaves the question open.
  const struct {
    const char* Tables;
    const char* Entry;
    const char* Next;
  } cases[] = {{"PRECOS=EMP,COD", "PRECOS=EMP", "COD"},
               {"PRECOS=EMP COD", "PRECOS=EMP", "COD"},
               {"UNIDADES,PRECOS=EMP,COD,CIDADES", "PRECOS=EMP", "COD"},
               {"PRECOS=EMP,\"COD\"", "PRECOS=EMP", "COD"}};
  TTempFolder folder;
  for (const auto& c : cases) {
    TStringList list;
    try {
      LoadSyncTables(list, WriteFile(folder, std::string("[DataSync]\nTables=") + c.Tables + "\n"));
      ADD_FAILURE() << c.Tables << " was read as " << list.Text();
    } catch (const EUpdaterError& error) {
      // The message names the entry, the name after it and the table, and shows both quoted ways
      // of writing the list.
      const std::string entry = c.Entry, next = c.Next;
      EXPECT_EQ(std::string(error.what()),
                "Lista de tabelas ambigua em [DataSync] Tables: depois de " + entry + " vem " + next +
                    ", que pode ser outra coluna-chave de PRECOS ou outra tabela. Escreva entre "
                    "aspas duplas \"" + entry + "," + next + "\" (colunas-chave) ou \"" + entry +
                    "\"," + next + " (outra tabela).");
    }
  }
}

// The advice for a table without a key gives the value to write; read back, it is the same
// list with the table's entry carrying its keys.
TEST(SyncTables, TheKeyAdviceReadsBackAsTheTableWithItsKeys) {
  // A listed table has its entry rewritten, quoted with the keys, even when it was listed in
  // lowercase; an absent one is appended. When the table is the comparer's TableNameMaster, the
  // advice is that section's CustomKeyFields instead.
  const struct {
    const char* File;
    const char* Keys;
    TSyncKeyAdvice Expected;
    Items ReadBack;
  } cases[] = {
      {"[DataSync]\nTables=UNIDADES,PRECOS\n", "EMP,COD",
       {"DataSync", "Tables", "UNIDADES,\"PRECOS=EMP,COD\""}, {"UNIDADES", "PRECOS=EMP,COD"}},
      {"[DataSync]\nTables=PRECOS\n", "EMP,COD", {"DataSync", "Tables", "\"PRECOS=EMP,COD\""},
       {"PRECOS=EMP,COD"}},
      {"[DataSync]\nTables=PRECOS,UNIDADES\n", "EMP", {"DataSync", "Tables", "\"PRECOS=EMP\",UNIDADES"},
       {"PRECOS=EMP", "UNIDADES"}},
      {"[DataSync]\nTables=\"CLIENTES=ID\",precos\n", "EMP,COD",
       {"DataSync", "Tables", "\"CLIENTES=ID\",\"PRECOS=EMP,COD\""}, {"CLIENTES=ID", "PRECOS=EMP,COD"}},
      {"[DataSync]\nTables=UNIDADES\n", "EMP,COD", {"DataSync", "Tables", "UNIDADES,\"PRECOS=EMP,COD\""},
       {"UNIDADES", "PRECOS=EMP,COD"}},
      {"[DataSync]\nTables=UNIDADES\n[TableDataComparer]\nTableNameMaster=PRECOS\n", "EMP,COD",
       {"TableDataComparer", "CustomKeyFields", "EMP,COD"}, {"UNIDADES", "PRECOS=EMP,COD"}},
  };
  TTempFolder folder;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.File);
    const std::string path = WriteFile(folder, c.File);
    const TSyncKeyAdvice advice = SyncKeyAdvice(path, "PRECOS", c.Keys);
    EXPECT_EQ(advice.Section, c.Expected.Section);
    EXPECT_EQ(advice.Key, c.Expected.Key);
    EXPECT_EQ(advice.Value, c.Expected.Value);
    // Writing the advised value with the plain INI writer and reading it back proves that the
    // advice parses to the intended list.
    TIniFile(path).WriteString(advice.Section, advice.Key, advice.Value);
    TStringList list;
    LoadSyncTables(list, path);
    EXPECT_EQ(list.Items(), c.ReadBack);
  }
}

}  // namespace
