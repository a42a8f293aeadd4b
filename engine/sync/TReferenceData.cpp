/*
 * Reads each reference table from the master once into a shared TReferenceData. For every distinct
 * trimmed list entry, the table is described from the master catalog, and Spool then streams its
 * key-ordered rows chunk by chunk into a TRowSpool, hashing them and refusing a repeated key on
 * the way. An entry whose table is absent, or whose reading raised, is still recorded, with Absent
 * or Error set.
 */
#include "sync/TReferenceData.h"

#include "EFirebirdError.h"
#include "EUpdaterError.h"
#include "sync/TKeyOrder.h"
#include "sync/TMasterRows.h"
#include "text/TSha256.h"
#include "text/TextRules.h"

namespace {

// Reads one table's rows into a spool, its digest computed on the way and a key the master
// holds twice refused.
void Spool(fb::TFbConnection& AMaster, TSyncTable& ATable, const std::string& AFolder,
           size_t AMemory, TReferenceData::TEntry& AEntry) {
  TMasterRows master(AMaster, ATable);
  TKeyOrder order(ATable);
  auto spool = std::make_shared<TRowSpool>(AFolder, AMemory);
  TSha256 digest;
  TRowChunk chunk;
  // A copy of the last row is kept because the chunk it came from is cleared before the next read,
  // and previousFields must point into bytes that stay.
  std::string previous;
  TRowFields previousFields, fields;
  for (;;) {
    chunk.Clear();
    if (!master.Read(chunk, kChunkBytes)) break;
    digest.Update(chunk.Bytes());
    TChunkReader rows(chunk.Bytes());
    for (std::string_view row; rows.Next(row);) {
      fields.Parse(row);
      // Key order puts equal keys next to each other, so comparing each row with the one before
      // finds any repeat, across chunk edges too.
      if (!previous.empty() && order.Compare(previousFields, fields) == 0)
        RaiseRepeatedKey(ATable, order, fields);
      previous.assign(row);
      previousFields.Parse(previous);
    }
    spool->Append(chunk);
  }
  AEntry.Rows = std::move(spool);
  AEntry.Digest = digest.Hex();
}

}  // namespace

std::shared_ptr<const TReferenceData> TReferenceData::Read(fb::TFbConnection& AMaster,
                                                           const TCatalog& AMasterCatalog,
                                                           const TStrings& ATables,
                                                           const std::string& ASpoolFolder,
                                                           size_t ASpoolMemory) {
  auto data = std::make_shared<TReferenceData>();
  for (int i = 0; i < ATables.Count(); ++i) data->FTables.push_back(ATables.Get(i));
  for (int i = 0; i < ATables.Count(); ++i) {
    std::string text = Trim(ATables.Get(i));
    // An entry that trims to nothing, or repeats one already read, is not read again; FTables
    // still lists it as given.
    if (text.empty() || data->FEntries.count(text)) continue;
    TSyncEntry entry = ParseSyncEntry(text);
    // The entry exists before anything can raise, so a failure is kept under its text.
    TEntry& read = data->FEntries[text];
    try {
      std::optional<TSyncTable> table = DescribeTable(AMasterCatalog, entry.Table, entry.Keys);
      if (!table) {
        read.Absent = true;
        continue;
      }
      Spool(AMaster, *table, ASpoolFolder, ASpoolMemory, read);
      read.Table = std::make_shared<const TSyncTable>(std::move(*table));
    } catch (const EUpdaterError& error) {
      // Kept for each target that has the table: its sync fails with it, as a single run would.
      read.Rows.reset();
      read.Error = error.what();
    } catch (const fb::EFirebirdError& error) {
      // The same: the master refused to give the rows.
      read.Rows.reset();
      read.Error = error.what();
    }
  }
  return data;
}

const TReferenceData::TEntry* TReferenceData::Find(const std::string& AEntry) const {
  auto found = FEntries.find(Trim(AEntry));
  return found == FEntries.end() ? nullptr : &found->second;
}
