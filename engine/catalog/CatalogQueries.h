#pragma once

// Internal to the catalog reader: one snapshot transaction, the queries run in it, and the
// way sources (text BLOBs) are read.
//
// A row's message is as long as all its columns at their widest, and the server sends fewer
// rows per round trip the longer the message (up to a thousand rows of a short one, a
// megabyte in all). So each kind is read by a narrow query for all its objects, and its
// sources by a second query over the few rows that have any, inline as VARCHAR; only the
// rare source longer than the inline width costs a third query, fetched as BLOB.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "TFbStatement.h"
#include "TFbTransaction.h"

namespace fb {
class TFbConnection;
}

namespace catalogread {

// Widths, in characters, of the sources read inline.
constexpr int kShortSource = 2000;  // defaults, checks, expressions, descriptions
constexpr int kLongSource = 8000;   // views, procedures, functions, triggers, packages

// "trim(trailing from <column>)": names are CHAR(31), padded.
std::string Name(const std::string& AColumn);
int Int(const fb::TFbStatement& ARow, const char* AAlias);
// -1 for NULL: "not stated" differs from 0 for character sets and collations.
int IntOrNone(const fb::TFbStatement& ARow, const char* AAlias);
std::string Text(const fb::TFbStatement& ARow, const char* AAlias);

// The text a row's key columns make, to find the object the row belongs to.
std::string RowKey(const fb::TFbStatement& ARow, int AKeyCount);
std::string Key(std::initializer_list<std::string> AParts);

// One source column of one kind of object, and where it goes.
template <class T>
struct TSource {
  std::string Column;      // the catalog column, with its table alias
  int Width;               // inline width
  std::string T::*Member;  // where its text goes
};

class TReader {
 public:
  explicit TReader(fb::TFbConnection& ADatabase);

  // Runs a query, calling AOnRow for each row.
  void Each(const std::string& ASql, const std::function<void(const fb::TFbStatement&)>& AOnRow);

  // Reads the sources of the objects of one kind: `AObjects` finds an object by the key its
  // rows give (`AKeyColumns`, `AKeyCount` columns), `AFromWhere` is the from clause with a where
  // clause that selects the kind's rows.
  template <class T>
  void ReadSources(const std::map<std::string, T*>& AObjects, const std::string& AKeyColumns,
                   int AKeyCount, const std::string& AFromWhere,
                   const std::vector<TSource<T>>& ASources);

  void Finish() { FTransaction.Commit(); }

 private:
  // The sources of one query that did not fit inline: each goes to its object by key.
  void ReadLong(const std::string& ASql, int AKeyCount,
                const std::map<std::string, std::function<void(const std::string&)>>& ASetters);

  fb::TFbConnection& FDatabase;
  fb::TFbTransaction FTransaction;
};

// "iif(octet_length(c) <= W, cast(c as varchar(W)), null) <alias>, octet_length(c) <alias>_len"
std::string Inline(const std::string& AColumn, const std::string& AAlias, int AWidth);

template <class T>
void TReader::ReadSources(const std::map<std::string, T*>& AObjects, const std::string& AKeyColumns,
                          int AKeyCount, const std::string& AFromWhere,
                          const std::vector<TSource<T>>& ASources) {
  if (AObjects.empty() || ASources.empty()) return;
  std::string columns = AKeyColumns, anySource;
  for (size_t i = 0; i < ASources.size(); ++i) {
    columns += ", " + Inline(ASources[i].Column, "s" + std::to_string(i), ASources[i].Width);
    anySource += (i ? " or " : "") + ASources[i].Column + " is not null";
  }
  std::vector<std::map<std::string, std::function<void(const std::string&)>>> longOnes(
      ASources.size());
  Each("select " + columns + AFromWhere + " and (" + anySource + ")",
       [&](const fb::TFbStatement& row) {
         std::string key = RowKey(row, AKeyCount);
         auto object = AObjects.find(key);
         if (object == AObjects.end()) return;
         for (size_t i = 0; i < ASources.size(); ++i) {
           const std::string alias = "s" + std::to_string(i);
           if (row.FieldByName(alias + "_len").IsNull()) continue;
           T* target = object->second;
           auto member = ASources[i].Member;
           if (!row.FieldByName(alias).IsNull())
             target->*member = row.FieldByName(alias).AsString();
           else
             longOnes[i][key] = [target, member](const std::string& text) {
               target->*member = text;
             };
         }
       });
  for (size_t i = 0; i < ASources.size(); ++i)
    if (!longOnes[i].empty())
      ReadLong("select " + AKeyColumns + ", " + ASources[i].Column + AFromWhere +
                   " and octet_length(" + ASources[i].Column + ") > " +
                   std::to_string(ASources[i].Width),
               AKeyCount, longOnes[i]);
}

}  // namespace catalogread
