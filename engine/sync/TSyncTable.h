#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "TFbMessage.h"
#include "catalog/TCatalog.h"

// One column a sync copies, as the master describes it.
struct TSyncColumn {
  std::string Name;
  std::string TypeText;  // the master's type as SQL text: a target column of the same type
                         // holds its values in the same bytes
  bool Text = false;     // CHAR or VARCHAR, read in its own character set
  bool Blob = false;
  int SubType = 0;     // a BLOB's sub-type
  int CharSetId = -1;  // text and text BLOBs: the character set of the bytes; OCTETS for
                       // binary BLOBs; -1 when the catalog states none
  std::string CharSetName;
  int BytesPerCharacter = 1;
  unsigned Length = 0;  // text: its length in bytes
  int InlineWidth = 1;  // BLOBs: values of up to this many bytes travel inline, as VARCHAR
  // How the master's values come in a row once read (ReadTableRows): the type a target's
  // statement is handed them in. A BLOB's is its inline text's.
  fb::TFbFieldType Wire;
};

// What a sync copies of one reference table: its columns (the master's, but those computed from
// the others) and the columns rows are matched by.
struct TSyncTable {
  std::string Table;  // the stored name in the master
  std::vector<TSyncColumn> Columns;
  std::vector<std::string> Keys;
  std::vector<size_t> KeyColumns;  // the keys' positions in Columns
};

// The stored name a name an operator wrote in the settings means: itself when a relation (or
// column) holds it exactly, else as SQL reads it unquoted (upper-cased).
std::string ResolveSettingsName(const std::string& AName,
                                const std::function<bool(const std::string&)>& AExists);

// The columns and keys of a master table; nothing when the master has no such table. Raises
// EUpdaterError "Tabela %s nao tem chave primaria." when neither the settings nor the master give
// keys, and names the table and the column when a key the settings give is no column of the
// table (or one computed from the others), or the table has nothing but computed columns.
std::optional<TSyncTable> DescribeTable(const TCatalog& AMaster, const std::string& ATable,
                                        const std::vector<std::string>& AKeys);

// A list entry "TABLE" or "TABLE=KEY1,KEY2" taken apart: the table, and the keys by the
// comma-text rule.
struct TSyncEntry {
  std::string Table;
  std::vector<std::string> Keys;
};
TSyncEntry ParseSyncEntry(const std::string& AEntry);
