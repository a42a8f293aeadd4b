#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "TFbValue.h"
#include "catalog/TCatalog.h"
#include "text/TStrings.h"

namespace fb {
class TFbConnection;
class TFbTransaction;
}  // namespace fb

// One column a sync copies, as the master describes it.
struct TSyncColumn {
  std::string Name;
  std::string TypeText;    // the master's type as SQL text: a target column of the same type
                           // holds its values in the same bytes
  bool Text = false;       // CHAR or VARCHAR, read in its own character set
  bool Blob = false;
  int SubType = 0;         // a BLOB's sub-type
  int CharSetId = -1;      // text and text BLOBs: the character set of the bytes; OCTETS for
                           // binary BLOBs; -1 when the catalog states none
  std::string CharSetName;
  int BytesPerCharacter = 1;
  unsigned Length = 0;     // text: its length in bytes
  int InlineWidth = 1;     // BLOBs: values of up to this many bytes travel inline, as VARCHAR
};

using TSyncRow = std::vector<fb::TFbValue>;

// What a sync copies of one reference table: its columns (the master's, but those computed from
// the others), the columns rows are matched by, and the master's rows in key order, each BLOB
// whole.
struct TTableRows {
  std::string Table;  // the stored name in the master
  std::vector<TSyncColumn> Columns;
  std::vector<std::string> Keys;
  std::vector<size_t> KeyColumns;  // the keys' positions in Columns
  std::vector<TSyncRow> Rows;
};

// The stored name a name an operator wrote in the settings means: itself when a relation (or
// column) holds it exactly, else as SQL reads it unquoted (upper-cased).
std::string ResolveSettingsName(const std::string& AName, const std::function<bool(const std::string&)>& AExists);

// The columns and keys of a master table, without its rows. Raises EUpdaterError "Tabela %s
// nao tem chave primaria." when neither the settings nor the master give keys, and "Tabela %s
// nao encontrada no master." when the master has no such table.
TTableRows DescribeTable(const TCatalog& AMaster, const std::string& ATable, const std::vector<std::string>& AKeys);

// Reads the rows of a table (its stored name) in the form the columns describe, in key order
// when AOrderBy names the keys: text in each column's own character set, BLOBs inline up to
// their width and whole beyond it. Calls AOnRow for each; raises the server's error.
void ReadRows(fb::TFbConnection& ADatabase, fb::TFbTransaction& ATransaction, const std::string& ATable,
              const std::vector<TSyncColumn>& AColumns, const std::vector<std::string>& AOrderBy,
              const std::function<void(TSyncRow&&)>& AOnRow);

// Sets the inline width of each BLOB column to the longest value the table holds, up to the
// limit of what travels inline: one query.
void MeasureInlineBlobs(fb::TFbConnection& ADatabase, fb::TFbTransaction& ATransaction, const std::string& ATable,
                        std::vector<TSyncColumn>& AColumns);

// The master's rows of a described table (DescribeTable): the BLOB widths measured, then the
// rows read in key order.
TTableRows ReadMasterRows(fb::TFbConnection& AMaster, TTableRows ADescription);

// The reference tables of the settings read from the master once, to be copied into any number
// of targets: each entry's rows, or the error that reading them raised (raised again when a
// target that has the table is synced).
class TReferenceData {
 public:
  struct TEntry {
    std::shared_ptr<const TTableRows> Rows;
    std::string Error;
  };
  // Reads every entry of the list (TABLE or TABLE=KEY1,KEY2).
  static std::shared_ptr<const TReferenceData> Read(fb::TFbConnection& AMaster, const TCatalog& AMasterCatalog,
                                                    const TStrings& ATables);
  // The entry read for this list entry (trimmed); null when it was not read.
  const TEntry* Find(const std::string& AEntry) const;
  // The list it was read for, entry by entry as given.
  const std::vector<std::string>& Tables() const { return FTables; }

 private:
  std::vector<std::string> FTables;
  std::map<std::string, TEntry> FEntries;
};

// A list entry "TABLE" or "TABLE=KEY1,KEY2" taken apart: the table, and the keys by the
// comma-text rule.
struct TSyncEntry {
  std::string Table;
  std::vector<std::string> Keys;
};
TSyncEntry ParseSyncEntry(const std::string& AEntry);
