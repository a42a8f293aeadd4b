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
};

// Fills the list with the sync table entries (TABLE or TABLE=KEYS): DataSync/Tables split by the
// comma-text rule, then TableDataComparer/TableNameMaster (with CustomKeyFields) when no
// entry equals it.
void LoadSyncTables(TStrings& AList, const std::string& AIniFileName);
