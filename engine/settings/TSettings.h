#pragma once

#include <string>

#include "text/TStrings.h"

// The settings file's full name: "QarnAtualizador.Ini" in the executable's folder, or in the
// user's configuration folder when the program is installed (TProgramFolders).
std::string GetIniFileName();

// What the window keeps between runs: the two database paths and the two "Database"
// options (section Databases), and its checkbox "Fazer backup antes de atualizar" (section
// Backup, key BeforeUpdate; the command line goes by --no-backup alone). Missing values give
// the defaults.
struct TSettings {
  std::string MasterDB;
  std::string TargetDB;
  bool MasterFromDatabase = true;
  bool TargetFromDatabase = true;
  bool BackupBeforeUpdate = true;

  static TSettings Load(const std::string& AIniFileName);
  // Writes the five keys in order; raises "Unable to write to <file>" when refused.
  void Save(const std::string& AIniFileName) const;
  // Writes MasterDB alone, the moment the operator chooses the master; raises as Save does.
  static void SaveMasterDB(const std::string& AIniFileName, const std::string& AMasterDB);
};

// Fills the list with the sync table entries (TABLE or TABLE=KEYS): DataSync/Tables split by the
// comma-text rule, then TableDataComparer/TableNameMaster (with CustomKeyFields) when no
// entry equals it. An entry with keys is written in double quotes ("PRECOS=EMP,COD"), as the
// whole value too. A key list is never cut short: a table with keys written without quotes
// and followed by a name (PRECOS=EMP,COD: is COD a key or a table?) raises EUpdaterError
// "Lista de tabelas ambigua em [DataSync] Tables: ..." saying how to write each meaning.
void LoadSyncTables(TStrings& AList, const std::string& AIniFileName);

// Where and how to give a table of the sync list its key columns: the key to write and its
// whole new value, which LoadSyncTables reads as the same entries with ATABLE=AKEYS in place
// of the table's entry (added at the end when the list lacks it), or CustomKeyFields when
// the table is TableDataComparer's.
struct TSyncKeyAdvice {
  std::string Section;
  std::string Key;
  std::string Value;
};
TSyncKeyAdvice SyncKeyAdvice(const std::string& AIniFileName, const std::string& ATable,
                             const std::string& AKeys);
