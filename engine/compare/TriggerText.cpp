#include "compare/TriggerText.h"

#include <utility>


namespace {

// A DML trigger's code holds up to three actions, two bits each, after the BEFORE/AFTER bit:
// code = 2 * (a1 + (a2 << 2) + (a3 << 4)) - 1, plus 1 for AFTER; 1 insert, 2 update, 3 delete.
std::string DmlEventText(std::int64_t ACode) {
  if (ACode < 1 || ACode > 127) return "";
  bool after = ACode % 2 == 0;
  std::int64_t slots = (ACode + 1) / 2;
  static const char* const kActions[] = {"", "INSERT", "UPDATE", "DELETE"};
  std::string text = after ? "AFTER" : "BEFORE";
  int seen = 0;
  for (int i = 0; i < 3 && slots > 0; ++i, slots >>= 2) {
    int action = static_cast<int>(slots & 3);
    if (action == 0 || (seen & (1 << action))) return "";  // no action, or one twice
    seen |= 1 << action;
    text += std::string(i == 0 ? " " : " OR ") + kActions[action];
  }
  return slots == 0 ? text : "";
}

constexpr std::int64_t kDatabaseTrigger = 0x2000;
constexpr std::int64_t kDdlTrigger = 0x4000;

// The DDL events by the bit that stands for each in a DDL trigger's code (bits 13 and 15
// stand for none, bit 14 marks the code as a DDL trigger's).
const std::pair<int, const char*> kDdlEvents[] = {
    {1, "CREATE TABLE"},         {2, "ALTER TABLE"},        {3, "DROP TABLE"},
    {4, "CREATE PROCEDURE"},     {5, "ALTER PROCEDURE"},    {6, "DROP PROCEDURE"},
    {7, "CREATE FUNCTION"},      {8, "ALTER FUNCTION"},     {9, "DROP FUNCTION"},
    {10, "CREATE TRIGGER"},      {11, "ALTER TRIGGER"},     {12, "DROP TRIGGER"},
    {16, "CREATE EXCEPTION"},    {17, "ALTER EXCEPTION"},   {18, "DROP EXCEPTION"},
    {19, "CREATE VIEW"},         {20, "ALTER VIEW"},        {21, "DROP VIEW"},
    {22, "CREATE DOMAIN"},       {23, "ALTER DOMAIN"},      {24, "DROP DOMAIN"},
    {25, "CREATE ROLE"},         {26, "ALTER ROLE"},        {27, "DROP ROLE"},
    {28, "CREATE INDEX"},        {29, "ALTER INDEX"},       {30, "DROP INDEX"},
    {31, "CREATE SEQUENCE"},     {32, "ALTER SEQUENCE"},    {33, "DROP SEQUENCE"},
    {34, "CREATE USER"},         {35, "ALTER USER"},        {36, "DROP USER"},
    {37, "CREATE COLLATION"},    {38, "DROP COLLATION"},    {39, "ALTER CHARACTER SET"},
    {40, "CREATE PACKAGE"},      {41, "ALTER PACKAGE"},     {42, "DROP PACKAGE"},
    {43, "CREATE PACKAGE BODY"}, {44, "DROP PACKAGE BODY"}, {45, "CREATE MAPPING"},
    {46, "ALTER MAPPING"},       {47, "DROP MAPPING"}};

std::string DdlEventText(std::int64_t ACode) {
  std::string text = (ACode & 1) ? "AFTER " : "BEFORE ";
  std::string events;
  bool all = true;
  std::int64_t known = 1 | kDdlTrigger;
  for (const auto& [bit, name] : kDdlEvents) {
    std::int64_t mask = std::int64_t{1} << bit;
    known |= mask;
    if (ACode & mask)
      events += std::string(events.empty() ? "" : " OR ") + name;
    else
      all = false;
  }
  if (all) return text + "ANY DDL STATEMENT";
  // A bit this table does not know is an event it cannot write.
  if ((ACode & ~known) != 0 || events.empty()) return "";
  return text + events;
}

}  // namespace

std::string TriggerEventText(std::int64_t ACode) {
  if (ACode >= kDatabaseTrigger && ACode <= kDatabaseTrigger + 4) {
    static const char* const kDatabaseEvents[] = {"ON CONNECT", "ON DISCONNECT",
                                                  "ON TRANSACTION START", "ON TRANSACTION COMMIT",
                                                  "ON TRANSACTION ROLLBACK"};
    return kDatabaseEvents[ACode - kDatabaseTrigger];
  }
  if (ACode > 0 && (ACode & kDdlTrigger)) return DdlEventText(ACode);
  return DmlEventText(ACode);
}
