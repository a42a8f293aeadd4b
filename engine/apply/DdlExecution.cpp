#include "catalog/CatalogQuery.h"
#include "EFirebirdError.h"
#include "TFbConnection.h"
#include "text/TextRules.h"

namespace {

// The table of a failed key statement: the text between "ALTER TABLE" and "ADD CONSTRAINT";
// for a key added without a name, between "ALTER TABLE" and the first " ADD ".
std::string KeyStatementTable(const std::string& AStatement) {
  std::string upper = UpperCase(AStatement);
  long p = static_cast<long>(Pos("ALTER TABLE", upper));
  long q = static_cast<long>(Pos("ADD CONSTRAINT", upper));
  if (q == 0) q = static_cast<long>(Pos(" ADD ", upper));
  return Trim(Copy(AStatement, p + 12, q - 1 - (p + 12) + 1));
}

// The first parenthesised text of a statement: a key's own column list.
std::string KeyStatementColumns(const std::string& AStatement) {
  long a = static_cast<long>(Pos("(", AStatement));
  long b = static_cast<long>(Pos(")", AStatement));
  return Trim(Copy(AStatement, a + 1, b - 1 - (a + 1) + 1));
}

}  // namespace

bool TDBStructureUpdater::ExecuteDDL(const std::string& AStatement) {
  if (Trim(AStatement).empty()) return true;
  TCatalogQuery ddl(FTargetDB, AStatement, TCatalogQuery::kUnparameterised);
  ddl.Transaction().StartTransaction();
  try {
    ddl->ExecQuery();
    ddl.Transaction().Commit();
    return true;
  } catch (const fb::EFirebirdError& error) {
    // A statement the target refuses is reported and the run goes on with the next one.
    if (ddl.Transaction().InTransaction()) ddl.Transaction().Rollback();
    std::string upper = UpperCase(AStatement);
    bool keyStatement =
        Pos("PRIMARY KEY", upper) > 0 || Pos("FOREIGN KEY", upper) > 0;
    TContingencyOutcome outcome = TContingencyOutcome::NotCreated;
    if (keyStatement) {
      DoLog("[AVISO CONFLITO] " + Format("AVISO PK/FK: %s | Motivo: %s", AStatement.c_str(),
                                         error.what()));
      outcome = EnsureContingencyIndex(KeyStatementTable(AStatement),
                                       KeyStatementColumns(AStatement));
    }
    // A key whose columns are at least indexed on the target is the intended warning.
    if (!keyStatement || outcome == TContingencyOutcome::NotCreated)
      FErrorsList.Add("FALHA DDL: " + OneLine(AStatement) + " | " + OneLine(error.what()));
    return false;
  }
}

TDBStructureUpdater::TContingencyOutcome TDBStructureUpdater::EnsureContingencyIndex(
    const std::string& ATableName, const std::string& AColumns) {
  TStringList keys;
  for (const auto& key : SplitCommaText(AColumns)) keys.Add(key);
  if (ConstraintOnFieldsExists(FTargetDB, ATableName, "PRIMARY KEY", keys) ||
      ConstraintOnFieldsExists(FTargetDB, ATableName, "UNIQUE", keys)) {
    DoLog(Format("[CONTINGENCIA OK] A tabela %s (%s) ja possui indice/chave ativa no cliente.",
                 ATableName.c_str(), AColumns.c_str()));
    return TContingencyOutcome::AlreadyKeyed;
  }
  std::string indexName = ReplaceAll(
      UpperCase(Copy("IDX_ALT_" + ATableName + "_" + ReplaceAll(AColumns, ",", "_"), 1, 30)), " ",
      "");
  TCatalogQuery create(FTargetDB, Format("CREATE INDEX %s ON %s (%s)", NormalizeName(indexName).c_str(),
                                         NormalizeName(ATableName).c_str(), AColumns.c_str()),
                       TCatalogQuery::kUnparameterised);
  create.Transaction().StartTransaction();
  try {
    create->ExecQuery();
    create.Transaction().Commit();
    DoLog(Format("[CONTINGENCIA SUCESSO] Indice %s criado para garantir performance!",
                 indexName.c_str()));
    return TContingencyOutcome::Created;
  } catch (const fb::EFirebirdError& error) {
    // The fallback index is best effort: its failure is reported in the log only.
    if (create.Transaction().InTransaction()) create.Transaction().Rollback();
    // Older servers name the unique index of index names (RDB$INDEX_5); Firebird 3 says
    // "Index <name> already exists". Either way the columns are indexed already.
    if (Pos("RDB$INDEX_5", error.what()) > 0 ||
        Pos("Index " + indexName + " already exists", error.what()) > 0) {
      DoLog(Format("[CONTINGENCIA OK] Indice em %s (%s) ja indexado fisicamente.",
                   ATableName.c_str(), AColumns.c_str()));
      return TContingencyOutcome::AlreadyIndexed;
    }
    DoLog(Format("[CONTINGENCIA AVISO] Indice %s nao criado: %s", indexName.c_str(), error.what()));
    return TContingencyOutcome::NotCreated;
  }
}
