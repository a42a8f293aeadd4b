/*
 * Turns the master catalog's description of a table into what a sync copies: each stored column
 * with its SQL type text, whether it is text or a BLOB, and the character set its bytes are read
 * in, plus the key columns and their positions. DescribeTable resolves table and key names as an
 * operator wrote them, falls back to the master's primary key, leaves out computed columns, and
 * checks every key against the kept columns. It returns nothing for a missing table and raises
 * EUpdaterError for a table it cannot sync.
 */
#include "sync/TSyncTable.h"

#include <algorithm>

#include "EUpdaterError.h"
#include "compare/TypeRendering.h"
#include "text/TextRules.h"

namespace {

constexpr int kChar = 14;
constexpr int kVarchar = 37;
constexpr int kBlob = 261;
constexpr int kOctets = 1;

TSyncColumn DescribeColumn(const TCatalog& ACatalog, const TColumn& AColumn,
                           const TDomain& ADomain) {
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
  // A text BLOB (sub-type 1) is read in its own character set, a negative id taken as 0; any other
  // sub-type is read as raw octets.
  if (column.Blob) column.CharSetId = type.SubType == 1 ? std::max(type.CharSetId, 0) : kOctets;
  // A character set the catalog does not know leaves BytesPerCharacter at 1; a BLOB still gets the
  // name OCTETS, so the reader's CAST has a set to name.
  if (const TCharacterSet* charSet = ACatalog.FindCharacterSet(column.CharSetId)) {
    column.CharSetName = charSet->Name;
    column.BytesPerCharacter = std::max(1, charSet->BytesPerCharacter);
  } else if (column.Blob) {
    column.CharSetName = "OCTETS";
  }
  return column;
}

}  // namespace

std::string ResolveSettingsName(const std::string& AName,
                                const std::function<bool(const std::string&)>& AExists) {
  // Exact spelling first, then upper-cased: "orders" finds ORDERS only on the second try. When
  // neither exists AName comes back unchanged and the caller's lookup fails on it.
  if (AExists(AName)) return AName;
  if (AExists(UpperCase(AName))) return UpperCase(AName);
  return AName;
}

TSyncEntry ParseSyncEntry(const std::string& AEntry) {
  TSyncEntry entry;
  std::string text = Trim(AEntry);
  entry.Table = text;
  // " T = A, B " gives table T and the keys SplitCommaText makes of "A, B"; without '=' the whole
  // trimmed text is the table and Keys stays empty.
  if (size_t eq = text.find('='); eq != std::string::npos) {
    entry.Table = Trim(text.substr(0, eq));
    entry.Keys = SplitCommaText(Trim(text.substr(eq + 1)));
  }
  return entry;
}

std::optional<TSyncTable> DescribeTable(const TCatalog& AMaster, const std::string& ATable,
                                        const std::vector<std::string>& AKeys) {
  const TRelation* table = AMaster.FindRelation(ResolveSettingsName(
      ATable, [&](const std::string& n) { return AMaster.FindRelation(n) != nullptr; }));
  if (!table) return std::nullopt;
  TSyncTable rows;
  rows.Table = table->Name;
  for (const auto& key : AKeys)
    rows.Keys.push_back(ResolveSettingsName(
        key, [&](const std::string& n) { return table->FindColumn(n) != nullptr; }));
  if (rows.Keys.empty()) rows.Keys = AMaster.PrimaryKeyColumns(table->Name);
  if (rows.Keys.empty())
    throw EUpdaterError(Format("Tabela %s nao tem chave primaria.", ATable.c_str()));
  for (const auto& column : table->Columns) {
    const TDomain* domain = AMaster.FindDomain(column.Domain);
    if (!domain) continue;
    // Computed columns follow from the others.
    if (!domain->ComputedSource.empty()) continue;
    rows.Columns.push_back(DescribeColumn(AMaster, column, *domain));
  }
  if (rows.Columns.empty())
    throw EUpdaterError(
        Format("Tabela %s nao tem colunas para sincronizar no master.", ATable.c_str()));
  // A key the settings name must be a column whose values the rows carry, or rows would be
  // matched on less than what was asked for.
  for (size_t k = 0; k < rows.Keys.size(); ++k) {
    const std::string& key = rows.Keys[k];
    auto found = std::find_if(rows.Columns.begin(), rows.Columns.end(),
                              [&](const TSyncColumn& column) { return column.Name == key; });
    if (found != rows.Columns.end()) {
      rows.KeyColumns.push_back(static_cast<size_t>(found - rows.Columns.begin()));
      continue;
    }
    // Keys taken from the primary key have no operator spelling, so the stored name is shown
    // instead.
    const std::string& written = k < AKeys.size() ? AKeys[k] : key;
    // The table has the column, but Columns left it out (computed, or with no domain found).
    if (table->FindColumn(key))
      throw EUpdaterError(
          Format("Tabela %s: a coluna-chave %s e calculada e nao identifica registros.",
                 ATable.c_str(), written.c_str()));
    throw EUpdaterError(
        Format("Tabela %s nao tem a coluna-chave \"%s\".", ATable.c_str(), written.c_str()));
  }
  return rows;
}
