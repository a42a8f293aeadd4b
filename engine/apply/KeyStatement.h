#pragma once

#include <string>
#include <vector>

// What the index fallback needs of a failed key statement ("ALTER TABLE <table> ADD
// [CONSTRAINT <name>] PRIMARY KEY | UNIQUE | FOREIGN KEY (<columns>) ..."): the table and the key's
// own columns, both as written in the statement and as the stored names they name.
struct TKeyStatement {
  std::string TableText;    // as written; empty when the statement names no table
  std::string Table;        // the stored name
  std::string ColumnsText;  // the first parenthesised text, trimmed
  std::vector<std::string> Columns;  // the stored names, in order
};

TKeyStatement ParseKeyStatement(const std::string& AStatement);

// True when the statement adds a primary, unique or foreign key (any letter case, outside
// literals and comments).
bool IsKeyStatement(const std::string& AStatement);
