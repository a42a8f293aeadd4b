#pragma once

#include <functional>
#include <string>
#include <vector>

#include "sync/SyncRows.h"
#include "sync/TSyncTable.h"

// The order by keys in which both sides give their rows, and the comparison that mirrors it,
// so that two streams in that order can be merged.
//
// A collation orders text its own way, and master and target may collate a key differently; so
// text keys are not ordered by their collation but by their bytes, without the trailing pad
// characters the server ignores when it compares them (blanks; NUL bytes for OCTETS), with one
// byte 0x01 after them, as OCTETS, which the server orders byte by byte: the order of those bytes
// then holds on both sides, and two keys compare equal exactly when the server, under a binary
// collation, takes them for the same key. Numbers, dates and times are ordered by their values.
// NULL comes first (ascending order's own).
class TKeyOrder {
 public:
  // The keys of the table; the types come from Columns[...].Wire.
  explicit TKeyOrder(const TSyncTable& ATable);

  // The ORDER BY clause (without the words) for a select of the table.
  static std::string OrderBy(const TSyncTable& ATable);
  // Below zero, zero or above zero as row A comes before, together with or after row B.
  int Compare(const TRowFields& A, const TRowFields& B) const;
  // True when keys that compare unequal are unequal for the target's MATCHING too: every key a
  // whole number, date, time or truth value, or text that the target collates by its bytes (its
  // character set's own collation, which ignores trailing blanks as this order does), as
  // ABytewise says of a key column.
  bool Exact(const std::function<bool(const std::string& AColumn)>& ABytewise) const;
  // The key values of a row as text, for a message: "EMP=1, COD=2".
  std::string Describe(const TRowFields& ARow) const;

 private:
  struct TKey {
    std::string Name;
    size_t Column;
    bool Text;
    char Pad;  // the pad character the server ignores at a text key's end
    unsigned Length;
    fb::TFbFieldType Wire;
  };
  std::vector<TKey> FKeys;
};
