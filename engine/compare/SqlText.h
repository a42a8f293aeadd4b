#pragma once

// Internal to the comparison: SQL text put together from pieces read from a catalog, so that
// each piece reaches the server whole.

#include <string>
#include <vector>

// The items joined by ASeparator (", "); an item that ends inside a "--" comment (or an open
// literal) has its separator on the next line, where the comment cannot swallow it.
std::string JoinItems(const std::vector<std::string>& AItems, const std::string& ASeparator = ", ");

// AText followed directly by AClosing (")" or ";"), on a new line when AText ends open.
std::string Close(const std::string& AText, const std::string& AClosing);

// "ALTER TABLE <table> ALTER <column>", the names quoted.
std::string AlterColumn(const std::string& ATable, const std::string& AColumn);

// The statement that gives a column its type and its expression, ASource as the catalog keeps
// it, trimmed: "ALTER TABLE <table> ALTER <column> TYPE <type> COMPUTED BY <source>"; without
// "TYPE <type>" when AType is empty, and the server infers the type from the expression.
std::string ComputedAlter(const std::string& ATable, const std::string& AColumn,
                          const std::string& AType, const std::string& ASource);

// A computed column's definition with NULL for its expression: "<column> <type> COMPUTED BY
// (NULL)", or, for a column that sorts by a collation (ACollation, " COLLATE <name>"), "<column>
// COMPUTED BY (CAST(NULL AS <type>) COLLATE <name>)", the only way Firebird 3 gives a computed
// column a collation. The column is made so in its place before what its expression uses
// exists, and given its expression by ComputedAlter afterwards.
std::string ComputedStub(const std::string& AColumn, const std::string& AType,
                         const std::string& ACollation);

// Bytes the catalog keeps without a character set (an exception's message, a UDF's module
// name) as a literal that gives the server exactly those bytes: quoted when they are UTF-8,
// which the connection passes unchanged, otherwise in hexadecimal (x'...'), which no
// connection character set converts.
std::string StoredBytesLiteral(const std::string& ABytes);
