#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sync/TRowSpool.h"
#include "sync/TSyncTable.h"
#include "text/TStrings.h"

class TCatalog;
namespace fb {
class TFbConnection;
}

// The reference tables of the settings read from the master once, to be copied into any number
// of targets: each entry's description and rows, in key order, in a spool (memory up to a limit,
// a scratch file beyond it), or the error that reading them raised (raised again when a target
// that has the table is synced), or that the master has no such table.
class TReferenceData {
 public:
  struct TEntry {
    std::shared_ptr<const TSyncTable> Table;
    std::shared_ptr<const TRowSpool> Rows;
    std::string Digest;  // SHA-256 of the rows as read, in order: their identity
    std::string Error;
    bool Absent = false;  // the master has no such table
  };
  // A spool keeps this many bytes of rows in memory before it moves them to a file.
  static constexpr size_t kSpoolMemory = 8 * 1024 * 1024;

  // Reads every entry of the list (TABLE or TABLE=KEY1,KEY2); the spools' files go into
  // ASpoolFolder (ending with a separator).
  static std::shared_ptr<const TReferenceData> Read(fb::TFbConnection& AMaster,
                                                    const TCatalog& AMasterCatalog,
                                                    const TStrings& ATables,
                                                    const std::string& ASpoolFolder,
                                                    size_t ASpoolMemory = kSpoolMemory);
  // The entry read for this list entry (trimmed); null when it was not read.
  const TEntry* Find(const std::string& AEntry) const;
  // The list it was read for, entry by entry as given.
  const std::vector<std::string>& Tables() const { return FTables; }

 private:
  std::vector<std::string> FTables;
  std::map<std::string, TEntry> FEntries;
};
