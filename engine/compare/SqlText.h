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

// Bytes the catalog keeps without a character set (an exception's message, a UDF's module
// name) as a literal that gives the server exactly those bytes: quoted when they are UTF-8,
// which the connection passes unchanged, otherwise in hexadecimal (x'...'), which no
// connection character set converts.
std::string StoredBytesLiteral(const std::string& ABytes);
