/*
 * Forwards each call unchanged either to TDBStructureUpdater's static functions or to the engine
 * object given at construction, so tests can call those members directly. No argument or result is
 * altered on the way.
 */
#pragma once

// The tests' window onto the engine's private operations.

#include "UDBStructureUpdater.h"

class TDBStructureUpdaterProbe {
 public:
  // Only a reference is kept, so the engine must outlive the probe.
  explicit TDBStructureUpdaterProbe(TDBStructureUpdater& engine) : E(engine) {}

  static std::string NormalizeName(const std::string& n) { return TDBStructureUpdater::NormalizeName(n); }
  static bool IsSystemName(const std::string& n) { return TDBStructureUpdater::IsSystemName(n); }
  static std::string JoinNames(const TStrings& l) { return TDBStructureUpdater::JoinNames(l); }
  static void AddStatement(TStrings& s, const std::string& t) { TDBStructureUpdater::AddStatement(s, t); }
  static void AddPsqlBlock(TStrings& s, const std::string& t) { TDBStructureUpdater::AddPsqlBlock(s, t); }

  static std::string FieldTypeToSQL(int type, int subType, int scale, int length, int precision) {
    return TDBStructureUpdater::FieldTypeToSQL(type, subType, scale, length, precision);
  }

  // The empty default name and value are passed on as they are.
  std::string QueryScalar(fb::TFbConnection* db, const std::string& sql, const std::string& name = "",
                          const std::string& value = "") {
    return E.QueryScalar(db, sql, name, value);
  }
  bool QueryExists(fb::TFbConnection* db, const std::string& sql, const std::string& name = "",
                   const std::string& value = "") {
    return E.QueryExists(db, sql, name, value);
  }
  bool TableExists(fb::TFbConnection* db, const std::string& t) { return E.TableExists(db, t); }
  bool FieldExists(fb::TFbConnection* db, const std::string& t, const std::string& f) {
    return E.FieldExists(db, t, f);
  }
  bool ConstraintOnFieldsExists(fb::TFbConnection* db, const std::string& t, const std::string& type,
                                const TStrings& fields) {
    return E.ConstraintOnFieldsExists(db, t, type, fields);
  }
  // These fill the list the caller passes in.
  void LoadMasterTables(TStrings& l) { E.LoadMasterTables(l); }
  void LoadMasterFields(const std::string& t, TStrings& l) { E.LoadMasterFields(t, l); }
  void LoadPrimaryKeyFields(fb::TFbConnection* db, const std::string& t, TStrings& l) {
    E.LoadPrimaryKeyFields(db, t, l);
  }

 private:
  TDBStructureUpdater& E;
};
