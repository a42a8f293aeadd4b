/*
 * Turns catalog names and texts into SQL text and reads names back from it. QuoteIdentifier leaves
 * a name bare only when IsPlainIdentifier accepts it, which in turn checks the reserved-word list;
 * any other name is delimited, and IdentifierName undoes either form. FirstParenthesised runs a
 * TSqlScanner so that parentheses inside literals, delimited identifiers and comments are not
 * counted.
 */
#include "script/SqlNames.h"

#include <algorithm>
#include <array>

#include "script/SqlScanner.h"
#include "text/TextRules.h"

namespace {

// Firebird 3's reserved words: as plain names they would not parse.
constexpr std::array kReservedWords = {
    "ADD", "ADMIN", "ALL", "ALTER", "AND", "ANY", "AS", "AT", "AVG", "BEGIN", "BETWEEN",
    "BIGINT", "BIT_LENGTH", "BLOB", "BOOLEAN", "BOTH", "BY", "CASE", "CAST", "CHAR",
    "CHARACTER", "CHARACTER_LENGTH", "CHAR_LENGTH", "CHECK", "CLOSE", "COLLATE", "COLUMN",
    "COMMIT", "CONNECT", "CONSTRAINT", "CORR", "COUNT", "COVAR_POP", "COVAR_SAMP", "CREATE",
    "CROSS", "CURRENT", "CURRENT_CONNECTION", "CURRENT_DATE", "CURRENT_ROLE", "CURRENT_TIME",
    "CURRENT_TIMESTAMP", "CURRENT_TRANSACTION", "CURRENT_USER", "CURSOR", "DATE", "DAY", "DEC",
    "DECIMAL", "DECLARE", "DEFAULT", "DELETE", "DELETING", "DETERMINISTIC", "DISCONNECT",
    "DISTINCT", "DOUBLE", "DROP", "ELSE", "END", "ESCAPE", "EXECUTE", "EXISTS", "EXTERNAL",
    "EXTRACT", "FALSE", "FETCH", "FILTER", "FLOAT", "FOR", "FOREIGN", "FROM", "FULL",
    "FUNCTION", "GDSCODE", "GLOBAL", "GRANT", "GROUP", "HAVING", "HOUR", "IN", "INDEX",
    "INNER", "INSENSITIVE", "INSERT", "INSERTING", "INT", "INTEGER", "INTO", "IS", "JOIN",
    "LEADING", "LEFT", "LIKE", "LONG", "LOWER", "MAX", "MAXIMUM_SEGMENT", "MERGE", "MIN",
    "MINUTE", "MONTH", "NATIONAL", "NATURAL", "NCHAR", "NO", "NOT", "NULL", "NUMERIC",
    "OCTET_LENGTH", "OF", "OFFSET", "ON", "ONLY", "OPEN", "OR", "ORDER", "OUTER", "OVER",
    "PARAMETER", "PLAN", "POSITION", "POST_EVENT", "PRECISION", "PRIMARY", "PROCEDURE",
    "RDB$DB_KEY", "RDB$RECORD_VERSION", "REAL", "RECORD_VERSION", "RECREATE", "RECURSIVE",
    "REFERENCES", "REGR_AVGX", "REGR_AVGY", "REGR_COUNT", "REGR_INTERCEPT", "REGR_R2",
    "REGR_SLOPE", "REGR_SXX", "REGR_SXY", "REGR_SYY", "RELEASE", "RETURN", "RETURNING_VALUES",
    "RETURNS", "REVOKE", "RIGHT", "ROLLBACK", "ROW", "ROWS", "ROW_COUNT", "SAVEPOINT",
    "SCROLL", "SECOND", "SELECT", "SENSITIVE", "SET", "SIMILAR", "SMALLINT", "SOME",
    "SQLCODE", "SQLSTATE", "START", "STDDEV_POP", "STDDEV_SAMP", "SUM", "TABLE", "THEN",
    "TIME", "TIMESTAMP", "TO", "TRAILING", "TRIGGER", "TRIM", "TRUE", "UNION", "UNIQUE",
    "UNKNOWN", "UPDATE", "UPDATING", "UPPER", "USER", "USING", "VALUE", "VALUES", "VARCHAR",
    "VARIABLE", "VARYING", "VAR_POP", "VAR_SAMP", "VIEW", "WHEN", "WHERE", "WHILE", "WITH",
    "YEAR"};

// The match is exact and case-sensitive. Only upper-case names reach it, since IsPlainIdentifier
// rejects every other name first.
bool IsReservedWord(const std::string& AName) {
  return std::any_of(kReservedWords.begin(), kReservedWords.end(),
                     [&](const char* word) { return AName == word; });
}

}  // namespace

bool IsPlainIdentifier(const std::string& AName) {
  // A plain name is 1 to 63 characters long and starts with A to Z, so "_X", "1A" and an empty
  // name all get delimited.
  if (AName.empty() || AName.size() > 63 || !(AName[0] >= 'A' && AName[0] <= 'Z')) return false;
  for (char c : AName) {
    bool allowed = (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
    if (!allowed) return false;
  }
  return !IsReservedWord(AName);
}

std::string QuoteIdentifier(const std::string& AName) {
  // Only trailing blanks are cut. "order " becomes "order" in double quotes because of its lower
  // case, "ORDER " is quoted because it is a reserved word, and "ORDERS " stays bare as ORDERS.
  std::string name = TrimRight(AName);
  if (IsPlainIdentifier(name)) return name;
  return "\"" + ReplaceAll(name, "\"", "\"\"") + "\"";
}

std::string QuoteIdentifiers(const std::vector<std::string>& ANames) {
  std::string joined;
  for (const auto& name : ANames) {
    // The separator goes only between names, so an empty list gives an empty text.
    if (!joined.empty()) joined += ", ";
    joined += QuoteIdentifier(name);
  }
  return joined;
}

std::string QuoteLiteral(const std::string& AText) { return "'" + ReplaceAll(AText, "'", "''") + "'"; }

std::string IdentifierName(const std::string& AText) {
  std::string text = Trim(AText);
  // Both quotes are needed: "a""b" in double quotes gives a"b, while a lone '"' one character long
  // falls through to upper-casing.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"')
    return ReplaceAll(text.substr(1, text.size() - 2), "\"\"", "\"");
  return UpperCase(text);
}

std::string FirstParenthesised(const std::string& ASql) {
  size_t open = std::string::npos, close = std::string::npos;
  int depth = 0;
  TSqlScanner scanner;
  scanner.Feed(ASql, [&](size_t i, char c, TSqlScanner::TState state) {
    // Once the end is found, every later character is ignored.
    if (state != TSqlScanner::TState::Code || close != std::string::npos) return;
    if (c == '(') {
      if (depth++ == 0 && open == std::string::npos) open = i;
    } else if (c == ')' && depth > 0) {
      // A ")" with no open parenthesis is skipped, and the first return to depth 0 fixes the end:
      // "CHECK (A IN (1,2)) OR (B)" gives "A IN (1,2)".
      if (--depth == 0 && open != std::string::npos) close = i;
    }
  });
  // An unclosed parenthesis also gives an empty text.
  if (open == std::string::npos || close == std::string::npos) return {};
  return ASql.substr(open + 1, close - open - 1);
}
