/*
 * When the target refuses a key statement, a plain index on the key's columns is made in its place
 * and the key is tried again later. EnsureContingencyIndex first checks the table's indices, as
 * read by TargetIndices, and creates an index only when none already covers those columns.
 * ExecuteDDL keeps the key in FContingencyKeys unless the outcome is NotCreated.
 * RetryContingencyKeys runs those keys again, and after each one is accepted,
 * DropSpareContingencyIndices drops the prefixed indices that the key has made spare.
 */
#include <set>

#include "EFirebirdError.h"
#include "apply/KeyStatement.h"
#include "apply/CatalogQuery.h"
#include "catalog/TCatalog.h"
#include "script/SqlNames.h"
#include "text/TextRules.h"

namespace {

// The names the fallback gives its indices start so.
constexpr const char* kContingencyPrefix = "IDX_ALT_";

// A name for the fallback index that no other index of the target holds: the base name, or
// the base name cut short with a number appended.
std::string FreeIndexName(const std::string& ABase, const std::set<std::string>& ATaken) {
  // A free base is returned unchanged, so the usual name carries no number.
  if (!ATaken.count(ABase)) return ABase;
  for (int n = 2;; ++n) {
    std::string suffix = "_" + std::to_string(n);
    // Copy counts from 1, and the base is cut so that base plus suffix fit in 31 characters: a
    // 30-character base keeps 29 characters with "_2", and 28 with "_10".
    std::string candidate = Copy(ABase, 1, static_cast<long>(31 - suffix.size())) + suffix;
    if (!ATaken.count(candidate)) return candidate;
  }
}

}  // namespace

std::vector<TDBStructureUpdater::TTargetIndex> TDBStructureUpdater::TargetIndices(const std::string& ATable) {
  std::vector<TTargetIndex> indices;
  TCatalogQuery query(
      FTargetDB,
      "select trim(trailing from i.rdb$index_name) index_name, coalesce(i.rdb$index_inactive, "
      "0) inactive, trim(rc.rdb$constraint_type) constraint_type, trim(trailing from "
      "s.rdb$field_name) field_name from rdb$indices i left join rdb$relation_constraints rc "
      "on rc.rdb$index_name = i.rdb$index_name left join rdb$index_segments s on "
      "s.rdb$index_name = i.rdb$index_name where i.rdb$relation_name = :table_name order by "
      "i.rdb$index_name, s.rdb$field_position");
  query->SetParamString("table_name", ATable);
  query.Open();
  // There is one row per index segment, ordered by index name and then field position, so the rows
  // of one index are adjacent and its Columns keep the key's column order.
  for (; !query->Eof(); query->Next()) {
    std::string name = query->FieldByName("index_name").AsString();
    // A new entry starts whenever the name changes. The constraint type is empty when no
    // constraint owns the index, and Active holds when rdb$index_inactive is 0 or null.
    if (indices.empty() || indices.back().Name != name)
      indices.push_back({name, query->FieldByName("constraint_type").AsString(),
                         query->FieldByName("inactive").AsInteger() == 0, {}});
    // An index without segments yields one row with a null field name, so it is listed with no
    // columns.
    if (!query->FieldByName("field_name").IsNull())
      indices.back().Columns.push_back(query->FieldByName("field_name").AsString());
  }
  query.Finish();
  return indices;
}

void TDBStructureUpdater::DropSpareContingencyIndices(const std::vector<std::string>& AKeyStatements) {
  if (AKeyStatements.empty()) return;
  // The tables that hold any contingency index at all, in one query: most targets hold none.
  std::set<std::string> tables;
  {
    TCatalogQuery query(FTargetDB,
                        "select distinct trim(trailing from rdb$relation_name) from rdb$indices where "
                        "rdb$index_name starting with :prefix");
    query->SetParamString("prefix", kContingencyPrefix);
    query.Open();
    for (; !query->Eof(); query->Next()) tables.insert(query->Field(0).AsString());
    query.Finish();
  }
  for (const auto& statement : AKeyStatements) {
    TKeyStatement key = ParseKeyStatement(statement);
    // Keys with no parsed columns, and tables holding no prefixed index, are skipped without
    // reading the table's indices.
    if (key.Columns.empty() || !tables.count(key.Table)) continue;
    std::vector<TTargetIndex> indices = TargetIndices(key.Table);
    bool keyed = false;
    // An index counts as spare only once a constraint of any type, foreign keys included, owns an
    // index on exactly these columns in this order.
    for (const auto& index : indices) keyed = keyed || (!index.ConstraintType.empty() && index.Columns == key.Columns);
    if (!keyed) continue;
    for (const auto& index : indices) {
      // Spare means: owned by no constraint, on the same columns, named with the prefix, and not
      // an index the master catalog defines. With no master catalog that last test is skipped.
      bool spare = index.ConstraintType.empty() && index.Columns == key.Columns &&
                   index.Name.rfind(kContingencyPrefix, 0) == 0 &&
                   !(FMasterCatalog && FMasterCatalog->FindIndex(index.Name));
      if (!spare) continue;
      try {
        RunOnTarget("DROP INDEX " + QuoteIdentifier(index.Name));
        DoLog(Format("[CONTINGENCIA RESOLVIDA] Indice de contingencia %s removido.", index.Name.c_str()));
      } catch (const fb::EFirebirdError& error) {
        // The key exists; a spare index costs space only, so it is reported and left.
        DoLog(Format("[CONTINGENCIA AVISO] Indice de contingencia %s nao removido: %s", index.Name.c_str(),
                     error.what()));
      }
    }
  }
}

TDBStructureUpdater::TContingencyOutcome TDBStructureUpdater::EnsureContingencyIndex(
    const std::string& AStatement) {
  TKeyStatement key = ParseKeyStatement(AStatement);

  std::vector<TTargetIndex> indices = TargetIndices(key.Table);
  // Only primary and unique keys count here, active or not; an active foreign key index on the
  // same columns is caught by the next loop.
  for (const auto& index : indices) {
    bool keyed = index.ConstraintType == "PRIMARY KEY" || index.ConstraintType == "UNIQUE";
    if (keyed && !key.Columns.empty() && index.Columns == key.Columns) {
      DoLog(Format("[CONTINGENCIA OK] A tabela %s (%s) ja possui indice/chave ativa no cliente.",
                   key.TableText.c_str(), key.ColumnsText.c_str()));
      return TContingencyOutcome::AlreadyKeyed;
    }
  }
  for (const auto& index : indices) {
    if (index.Active && !key.Columns.empty() && index.Columns == key.Columns) {
      DoLog(Format("[CONTINGENCIA OK] Indice em %s (%s) ja indexado fisicamente.",
                   key.TableText.c_str(), key.ColumnsText.c_str()));
      return TContingencyOutcome::AlreadyIndexed;
    }
  }

  // The text is cut to 30 characters before spaces and quotes are removed, so the result can be
  // shorter: PEDIDO with ColumnsText "ID, ITEM" gives IDX_ALT_PEDIDO_ID_ ITEM, which becomes
  // IDX_ALT_PEDIDO_ID_ITEM.
  std::string base = ReplaceAll(
      ReplaceAll(UpperCase(Copy(kContingencyPrefix + key.TableText + "_" +
                                    ReplaceAll(key.ColumnsText, ",", "_"),
                                1, 30)),
                 " ", ""),
      "\"", "");
  // The name may be taken by an index on other columns or another table: then another name.
  std::set<std::string> taken;
  {
    TCatalogQuery query(FTargetDB,
                        "select trim(trailing from rdb$index_name) from rdb$indices where "
                        "rdb$index_name starting with :base");
    // Only names that share the base's first 27 characters are collected for FreeIndexName to
    // avoid.
    query->SetParamString("base", Copy(base, 1, 27));
    query.Open();
    for (; !query->Eof(); query->Next()) taken.insert(query->Field(0).AsString());
    query.Finish();
  }
  std::string indexName = FreeIndexName(base, taken);
  try {
    RunOnTarget(Format("CREATE INDEX %s ON %s (%s)", QuoteIdentifier(indexName).c_str(),
                       QuoteIdentifier(key.Table).c_str(), QuoteIdentifiers(key.Columns).c_str()));
  } catch (const fb::EFirebirdError& error) {
    // The fallback index is best effort: its failure leaves the key a failure of the run.
    DoLog(Format("[CONTINGENCIA AVISO] Indice %s nao criado: %s", indexName.c_str(), error.what()));
    // NotCreated is the one outcome that makes ExecuteDDL record the key as refused rather than
    // keep it for a retry.
    return TContingencyOutcome::NotCreated;
  }
  DoLog(Format("[CONTINGENCIA SUCESSO] Indice %s criado para garantir performance!",
               indexName.c_str()));
  return TContingencyOutcome::Created;
}

int TDBStructureUpdater::RetryContingencyKeys() {
  // If there is nothing to retry or a stop was requested, the warning count is returned without
  // running anything.
  if (FContingencyKeys.empty() || StopRequested()) return WarningCount();
  DoLog(Format("Tentando novamente %d chave(s) substituida(s) por indice de contingencia...",
               static_cast<int>(FContingencyKeys.size())));
  std::vector<std::string> refused;
  for (const auto& key : FContingencyKeys) {
    try {
      RunOnTarget(key);
    } catch (const fb::EFirebirdError& error) {
      // Still refused: the key stays a warning of this run.
      DoLog(Format("[CONTINGENCIA AVISO] Chave ainda recusada: %s | Motivo: %s", key.c_str(),
                   error.what()));
      refused.push_back(key);
      continue;
    }
    DoLog("[CONTINGENCIA RESOLVIDA] Chave criada: " + key);
    // The index this run made for it, or an earlier run's, is spare now.
    DropSpareContingencyIndices({key});
  }
  // Only the still refused keys are kept, so a later call retries those alone.
  FContingencyKeys = std::move(refused);
  return WarningCount();
}
