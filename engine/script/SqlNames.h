#pragma once

#include <string>
#include <vector>

// Names read from a catalog are data. A name goes into SQL as it is only when it is a plain
// regular identifier in upper case (a letter A to Z, then letters, digits, "_" and "$", not a
// reserved word); every other name (lower or mixed case, a blank, a quote, a non-ASCII
// letter, a reserved word) is written as a delimited identifier with its '"' doubled. Both
// forms name exactly the stored name.

bool IsPlainIdentifier(const std::string& AName);
// The stored name, without the trailing blanks a catalog pads it with, as SQL text that
// names exactly it: leading blanks are part of the name and stay.
std::string QuoteIdentifier(const std::string& AName);
// Names each written by QuoteIdentifier, joined by ", ".
std::string QuoteIdentifiers(const std::vector<std::string>& ANames);

// A text as an SQL string literal: in single quotes, a quote inside doubled.
std::string QuoteLiteral(const std::string& AText);

// The stored name that an identifier in SQL text names: a delimited identifier without its
// quotes (a doubled quote standing for one); any other, trimmed and upper-cased.
std::string IdentifierName(const std::string& AText);

// The text inside the first pair of parentheses outside literals, delimited identifiers and
// comments, without those parentheses; empty when there is none.
std::string FirstParenthesised(const std::string& ASql);
