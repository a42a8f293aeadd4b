/*
 * Reads the reference tables a sync copies from the master, each table's rows held whole in
 * memory. TReferenceData::Read parses each settings line, describes its table from the master
 * catalog and hands that to ReadMasterRows, which in one read-only transaction measures the BLOBs'
 * inline widths and then reads every row ordered by the keys. A table that cannot be described or
 * read keeps its error in place of rows, and Find looks an entry up by its trimmed settings line.
 */
#include "sync/TTableRows.h"

#include <algorithm>

#include "EFirebirdError.h"
#include "EUpdaterError.h"
#include "TFbConnection.h"
#include "TFbStatement.h"
#include "TFbTransaction.h"
#include "compare/SqlText.h"
#include "compare/TypeRendering.h"
#include "script/SqlNames.h"
#include "text/TextRules.h"

namespace {

constexpr int kChar = 14;
constexpr int kVarchar = 37;
constexpr int kBlob = 261;
constexpr int kOctets = 1;

// The longest BLOB that travels inline, in bytes.
constexpr int kInlineBlob = 8000;

TSyncColumn DescribeColumn(const TCatalog& ACatalog, const TColumn& AColumn, const TDomain& ADomain) {
  TSyncColumn column;
  column.Name = AColumn.Name;
  try {
    column.TypeText = DataTypeText(ACatalog, ADomain.Type, "");
  } catch (const EUpdaterError&) {
    // A type without a text is copied as the server gives it, and never taken as unchanged.
  }
  const TFieldType& type = ADomain.Type;
  column.Text = type.Type == kChar || type.Type == kVarchar;
  column.Blob = type.Type == kBlob;
  column.SubType = type.SubType;
  column.Length = static_cast<unsigned>(type.Length);
  if (column.Text) column.CharSetId = type.CharSetId;
  // Text BLOBs (sub-type 1) are read in their character set, a negative id taken as 0; other
  // sub-types as raw octets.
  if (column.Blob) column.CharSetId = type.SubType == 1 ? std::max(type.CharSetId, 0) : kOctets;
  if (const TCharacterSet* charSet = ACatalog.FindCharacterSet(column.CharSetId)) {
    column.CharSetName = charSet->Name;
    column.BytesPerCharacter = std::max(1, charSet->BytesPerCharacter);
  } else if (column.Blob) {
    column.CharSetName = "OCTETS";
  }
  return column;
}

}  // namespace

std::string ResolveSettingsName(const std::string& AName, const std::function<bool(const std::string&)>& AExists) {
  // Exact spelling first, then upper-cased: "orders" finds ORDERS only on the second try; with
  // neither, AName returns unchanged.
  if (AExists(AName)) return AName;
  if (AExists(UpperCase(AName))) return UpperCase(AName);
  return AName;
}

TSyncEntry ParseSyncEntry(const std::string& AEntry) {
  TSyncEntry entry;
  std::string text = Trim(AEntry);
  entry.Table = text;
  if (size_t eq = text.find('='); eq != std::string::npos) {
    entry.Table = Trim(text.substr(0, eq));
    entry.Keys = SplitCommaText(Trim(text.substr(eq + 1)));
  }
  return entry;
}

TTableRows DescribeTable(const TCatalog& AMaster, const std::string& ATable, const std::vector<std::string>& AKeys) {
  const TRelation* table = AMaster.FindRelation(
      ResolveSettingsName(ATable, [&](const std::string& n) { return AMaster.FindRelation(n) != nullptr; }));
  TTableRows rows;
  // A table the master lacks is not raised here: its keys are kept as written and Columns stays
  // empty, so the not-found message below is raised, unless no keys were given, when the
  // primary-key message comes first.
  if (table) rows.Table = table->Name;
  for (const auto& key : AKeys)
    rows.Keys.push_back(table ? ResolveSettingsName(key, [&](const std::string& n) {
      return table->FindColumn(n) != nullptr;
    })
                              : key);
  if (rows.Keys.empty() && table) rows.Keys = AMaster.PrimaryKeyColumns(table->Name);
  if (rows.Keys.empty()) throw EUpdaterError(Format("Tabela %s nao tem chave primaria.", ATable.c_str()));
  if (table)
    for (const auto& column : table->Columns) {
      const TDomain* domain = AMaster.FindDomain(column.Domain);
      if (!domain) continue;
      // Computed columns follow from the others.
      if (!domain->ComputedSource.empty()) continue;
      rows.Columns.push_back(DescribeColumn(AMaster, column, *domain));
    }
  if (rows.Columns.empty()) throw EUpdaterError(Format("Tabela %s nao encontrada no master.", ATable.c_str()));
  // Positions follow the order of Keys; a key matching no column adds no position.
  for (const auto& key : rows.Keys)
    for (size_t i = 0; i < rows.Columns.size(); ++i)
      if (rows.Columns[i].Name == key) rows.KeyColumns.push_back(i);
  return rows;
}

void ReadRows(fb::TFbConnection& ADatabase, fb::TFbTransaction& ATransaction, const std::string& ATable,
              const std::vector<TSyncColumn>& AColumns, const std::vector<std::string>& AOrderBy,
              const std::function<void(TSyncRow&&)>& AOnRow) {
  // BLOBs cost round trips of their own, each way: those that fit travel inline as text in
  // the row; only the longer ones come as BLOBs, after the other columns.
  std::vector<std::string> items, longBlobs;
  std::vector<int> longOf(AColumns.size(), -1);
  for (size_t i = 0; i < AColumns.size(); ++i) {
    const TSyncColumn& column = AColumns[i];
    const std::string name = QuoteIdentifier(column.Name);
    if (!column.Blob) {
      items.push_back(name);
      continue;
    }
    items.push_back(Format("IIF(OCTET_LENGTH(%s) <= %d, CAST(%s AS VARCHAR(%d) CHARACTER SET %s), NULL)",
                           name.c_str(), column.InlineWidth, name.c_str(), column.InlineWidth,
                           column.CharSetName.c_str()));
    // longOf counts among the long-value columns, which follow all of AColumns, so column i's long
    // value is field AColumns.size() + longOf[i]; for A (integer), B and C (BLOBs), longOf is {-1,
    // 0, 1}.
    longOf[i] = static_cast<int>(longBlobs.size());
    longBlobs.push_back(Format("IIF(OCTET_LENGTH(%s) > %d, %s, NULL)", name.c_str(), column.InlineWidth, name.c_str()));
  }
  fb::TFbStatement select;
  select.SetDatabase(&ADatabase);
  select.SetTransaction(&ATransaction);
  select.SetParamCheck(false);
  std::vector<std::string> all = items;
  all.insert(all.end(), longBlobs.begin(), longBlobs.end());
  // ReadMasterRows passes the keys here, so rows come in key order.
  select.SetSQL("SELECT " + JoinItems(all) + " FROM " + QuoteIdentifier(ATable) +
                (AOrderBy.empty() ? "" : " ORDER BY " + QuoteIdentifiers(AOrderBy)));
  // Text comes in the column's own character set, so that its bytes come as stored and the
  // server converts them only where a target column's character set differs.
  for (size_t i = 0; i < AColumns.size(); ++i) {
    const TSyncColumn& column = AColumns[i];
    if (column.Blob) {
      unsigned charSet = static_cast<unsigned>(column.CharSetId);
      // Byte length of the inline VARCHAR: 100 characters of a 4-byte-per-character set take 400.
      select.SetOutputCharSet(static_cast<int>(i), charSet,
                              static_cast<unsigned>(column.InlineWidth * column.BytesPerCharacter));
      select.SetOutputCharSet(static_cast<int>(AColumns.size()) + longOf[i], charSet, 8);
    } else if (column.Text && column.CharSetId >= 0) {
      select.SetOutputCharSet(static_cast<int>(i), static_cast<unsigned>(column.CharSetId), column.Length);
    }
  }
  for (select.ExecQuery(); !select.Eof(); select.Next()) {
    TSyncRow row;
    row.reserve(AColumns.size());
    for (size_t i = 0; i < AColumns.size(); ++i) {
      const fb::TFbValue& value = select.Field(static_cast<int>(i));
      if (longOf[i] < 0) {
        row.push_back(value);
        continue;
      }
      const fb::TFbValue& whole = select.Field(static_cast<int>(AColumns.size()) + longOf[i]);
      // A NULL long value means the BLOB is NULL or fit inline; either way the inline field holds
      // the right value.
      row.push_back(whole.IsNull() ? value : whole);
    }
    AOnRow(std::move(row));
  }
  select.Close();
}

void MeasureInlineBlobs(fb::TFbConnection& ADatabase, fb::TFbTransaction& ATransaction, const std::string& ATable,
                        std::vector<TSyncColumn>& AColumns) {
  std::vector<std::string> lengths;
  for (const auto& column : AColumns)
    if (column.Blob) lengths.push_back("MAX(OCTET_LENGTH(" + QuoteIdentifier(column.Name) + "))");
  if (lengths.empty()) return;
  fb::TFbStatement longest;
  longest.SetDatabase(&ADatabase);
  longest.SetTransaction(&ATransaction);
  longest.SetParamCheck(false);
  longest.SetSQL("SELECT " + JoinItems(lengths) + " FROM " + QuoteIdentifier(ATable));
  longest.ExecQuery();
  int b = 0;
  for (auto& column : AColumns)
    if (column.Blob)
      column.InlineWidth = std::clamp<int>(static_cast<int>(longest.Field(b++).AsInteger()), 1, kInlineBlob);
  longest.Close();
}

TTableRows ReadMasterRows(fb::TFbConnection& AMaster, TTableRows ADescription) {
  TTableRows rows = std::move(ADescription);
  fb::TFbTransaction transaction;
  transaction.SetDefaultDatabase(&AMaster);
  // A read-only concurrency (snapshot) transaction, so measuring and reading see the same rows;
  // nowait fails on a lock conflict instead of waiting.
  transaction.Params() = {"read", "concurrency", "nowait"};
  transaction.StartTransaction();
  // Widths must be set before ReadRows builds its casts; at the default width of 1 nearly every
  // BLOB would come as a long value.
  MeasureInlineBlobs(AMaster, transaction, rows.Table, rows.Columns);
  ReadRows(AMaster, transaction, rows.Table, rows.Columns, rows.Keys,
           [&](TSyncRow&& row) { rows.Rows.push_back(std::move(row)); });
  transaction.Commit();
  return rows;
}

std::shared_ptr<const TReferenceData> TReferenceData::Read(fb::TFbConnection& AMaster,
                                                           const TCatalog& AMasterCatalog, const TStrings& ATables) {
  auto data = std::make_shared<TReferenceData>();
  // FTables keeps every line as given, blanks and repeats included, while FEntries holds one entry
  // per distinct trimmed line.
  for (int i = 0; i < ATables.Count(); ++i) data->FTables.push_back(ATables.Get(i));
  for (int i = 0; i < ATables.Count(); ++i) {
    std::string text = Trim(ATables.Get(i));
    if (text.empty() || data->FEntries.count(text)) continue;
    TSyncEntry entry = ParseSyncEntry(text);
    // The entry is created before the read, so a failing table still has one, holding Error
    // instead of Rows.
    TEntry& read = data->FEntries[text];
    try {
      read.Rows = std::make_shared<TTableRows>(
          ReadMasterRows(AMaster, DescribeTable(AMasterCatalog, entry.Table, entry.Keys)));
    } catch (const EUpdaterError& error) {
      // Kept for each target that has the table: its sync fails with it, as a single run would.
      read.Error = error.what();
    } catch (const fb::EFirebirdError& error) {
      // The same: the master refused to give the rows.
      read.Error = error.what();
    }
  }
  return data;
}

const TReferenceData::TEntry* TReferenceData::Find(const std::string& AEntry) const {
  // Trimmed as Read keyed it, so the same line with other surrounding spaces finds its entry;
  // nullptr for a line never read, blank ones included.
  auto found = FEntries.find(Trim(AEntry));
  return found == FEntries.end() ? nullptr : &found->second;
}
