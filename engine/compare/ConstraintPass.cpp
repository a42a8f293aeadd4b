#include "catalog/CatalogQuery.h"
#include "compare/SegmentQuery.h"
#include "text/TextRules.h"

namespace {

const char* const kConstraintQueryHead =
    "select trim(rc.rdb$constraint_name) constraint_name, trim(rc.rdb$relation_name) "
    "relation_name, rc.rdb$constraint_type constraint_type, trim(rc.rdb$index_name) "
    "index_name, trim(refc.rdb$update_rule) update_rule, trim(refc.rdb$delete_rule) "
    "delete_rule, trim(urc.rdb$relation_name) ref_relation_name, trim(urc.rdb$index_name) "
    "ref_index_name from rdb$relation_constraints rc left join rdb$ref_constraints refc on "
    "refc.rdb$constraint_name = rc.rdb$constraint_name left join rdb$relation_constraints urc "
    "on urc.rdb$constraint_name = refc.rdb$const_name_uq where ";

// Firebird names an unnamed constraint INTEG_<n>, numbered per database (NOT NULL columns
// take such names too). Such a name says nothing about the target's constraint of the
// same name, so these keys are matched by their columns only and added without a name.
bool IsGeneratedConstraintName(const std::string& AName) {
  return UpperCase(AName).rfind("INTEG_", 0) == 0;
}

std::string ForeignKeyRules(const std::string& AUpdateRule, const std::string& ADeleteRule) {
  std::string rules;
  if (!AUpdateRule.empty() && AUpdateRule != "RESTRICT") rules += " ON UPDATE " + AUpdateRule;
  if (!ADeleteRule.empty() && ADeleteRule != "RESTRICT") rules += " ON DELETE " + ADeleteRule;
  return rules;
}

}  // namespace

void TDBStructureUpdater::CompareConstraints(TStrings& AScript) {
  DoLog("Comparando constraints PK/UK/FK...");
  TCatalogQuery master(FMasterDB, "");
  fb::TFbStatement segments;
  segments.SetDatabase(FMasterDB);
  segments.SetTransaction(&master.Transaction());
  segments.SetSQL(kSegmentQuery);
  TStringList columns;
  const std::string sweeps[] = {
      std::string(kConstraintQueryHead) +
          "rc.rdb$constraint_type in ('PRIMARY KEY', 'UNIQUE') order by rc.rdb$constraint_name",
      std::string(kConstraintQueryHead) +
          "rc.rdb$constraint_type = 'FOREIGN KEY' order by rc.rdb$constraint_name",
  };
  for (const auto& sweep : sweeps) {
    master->SetSQL(sweep);
    master.Open();
    for (; !master->Eof(); master->Next()) {
      std::string name = Trim(master->FieldByName("constraint_name").AsString());
      std::string table = Trim(master->FieldByName("relation_name").AsString());
      std::string type = Trim(master->FieldByName("constraint_type").AsString());
      bool generatedName = IsGeneratedConstraintName(name);
      if (!generatedName &&
          QueryExists(FTargetDB,
                      "select rdb$constraint_name from rdb$relation_constraints where "
                      "rdb$constraint_name = :name",
                      "name", UpperCase(name)))
        continue;
      std::string segmentList = ReadIndexSegments(
          segments, Trim(master->FieldByName("index_name").AsString()), &columns);
      if (ConstraintOnFieldsExists(FTargetDB, table, type, columns)) continue;
      std::string head = "ALTER TABLE " + NormalizeName(table) + " ADD " +
                         (generatedName ? "" : "CONSTRAINT " + NormalizeName(name) + " ");
      std::string statement;
      if (type == "PRIMARY KEY") {
        statement = head + "PRIMARY KEY (" + segmentList + ")";
      } else if (type == "UNIQUE") {
        statement = head + "UNIQUE (" + segmentList + ")";
      } else if (type == "FOREIGN KEY") {
        std::string referenced = Trim(master->FieldByName("ref_relation_name").AsString());
        std::string referencedList = ReadIndexSegments(
            segments, Trim(master->FieldByName("ref_index_name").AsString()), nullptr);
        statement = head + "FOREIGN KEY (" + segmentList + ") REFERENCES " +
                    NormalizeName(referenced) + " (" + referencedList + ")" +
                    ForeignKeyRules(Trim(master->FieldByName("update_rule").AsString()),
                                    Trim(master->FieldByName("delete_rule").AsString()));
      }
      AddStatement(AScript, statement);
      DoLog("Constraint ausente: " + name);
    }
    segments.Close();
    master.Finish();
  }
}
