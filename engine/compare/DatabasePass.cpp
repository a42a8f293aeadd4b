/*
 * Compares the master's database-level settings and collations with the target's. It emits DDL
 * where Firebird can change the target and warnings where it cannot. CompareDatabase handles
 * linger and the default character set. CompareCollations creates missing user collations, warns
 * when an existing one differs, reports target-only ones, then aligns each character set's default
 * collation. Both sides are compared as definition text rendered by CollationDefinition, whose
 * library-version attribute SpecificAttributes drops, so a server stamp alone never counts as a
 * difference.
 */
#include "compare/TSchemaComparer.h"
#include "script/SqlNames.h"
#include "text/TextRules.h"

namespace {

// The attributes a collation stores, minus the version of the library it was made with: the
// target's server stamps its own.
std::string SpecificAttributes(const std::string& AAttributes) {
  std::string kept;
  size_t start = 0;
  // The bound is <= so the last item, after the final ';' or with none at all, is still read; e.g.
  // "A=1;COLL-VERSION=58;B" keeps "A=1;B", and an empty string gives "".
  while (start <= AAttributes.size()) {
    size_t end = AAttributes.find(';', start);
    if (end == std::string::npos) end = AAttributes.size();
    std::string item = AAttributes.substr(start, end - start);
    // Empty items from doubled or trailing semicolons are dropped, and the version key matches in
    // any case, but only at the item's start.
    if (!item.empty() && UpperCase(item).rfind("COLL-VERSION=", 0) != 0)
      kept += (kept.empty() ? "" : ";") + item;
    // After the last item this passes size() and ends the loop.
    start = end + 1;
  }
  return kept;
}

// "FOR <charset> FROM EXTERNAL ('<base>') PAD SPACE CASE INSENSITIVE ..." of a collation.
std::string CollationDefinition(const TCatalog& ACatalog, const TCollation& ACollation) {
  std::string text = "FOR " + QuoteIdentifier(ACatalog.CharSetName(ACollation.CharSetId));
  if (!ACollation.BaseCollation.empty()) {
    // A base name the catalog cannot find is also written in the EXTERNAL form.
    const TCollation* base = ACatalog.FindCollation(ACollation.BaseCollation);
    // A collation of the user's own is named; the others are found by their library name.
    text += base && !base->System
                ? " FROM " + QuoteIdentifier(base->Name)
                : " FROM EXTERNAL (" + QuoteLiteral(ACollation.BaseCollation) + ")";
  }
  // Attribute bits are 1 pad, 2 case and 4 accent; e.g. Attributes 3 gives PAD SPACE CASE
  // INSENSITIVE ACCENT SENSITIVE.
  text += (ACollation.Attributes & 1) ? " PAD SPACE" : " NO PAD";
  text += (ACollation.Attributes & 2) ? " CASE INSENSITIVE" : " CASE SENSITIVE";
  text += (ACollation.Attributes & 4) ? " ACCENT INSENSITIVE" : " ACCENT SENSITIVE";
  std::string specific = SpecificAttributes(ACollation.SpecificAttributes);
  if (!specific.empty()) text += " " + QuoteLiteral(specific);
  return text;
}

}  // namespace

void TSchemaComparer::CompareDatabase() {
  Log("Comparando banco de dados...");
  // A master linger of zero or less is written as DROP LINGER, not SET LINGER TO 0.
  if (FMaster.Linger != FTarget.Linger) {
    EmitDdl(FMaster.Linger > 0 ? "ALTER DATABASE SET LINGER TO " + std::to_string(FMaster.Linger)
                               : "ALTER DATABASE DROP LINGER");
    Log("Linger diferente: " + std::to_string(FMaster.Linger));
  }
  // Only a warning: no statement is emitted for the default character set.
  if (FMaster.DefaultCharSet != FTarget.DefaultCharSet)
    Warn(Format("banco: character set padrao %s no cliente, %s no master; o Firebird nao o altera",
                FTarget.DefaultCharSet.c_str(), FMaster.DefaultCharSet.c_str()));
}

void TSchemaComparer::CompareCollations() {
  using objectkind::kCollation;
  Log("Comparando collations...");
  for (const auto& collation : FMaster.Collations) {
    if (collation.System) continue;
    std::string definition = CollationDefinition(FMaster, collation);
    const TCollation* target = FTarget.FindCollation(collation.Name);
    if (!target) {
      // A user-defined base must be created first, so it is declared as a need; a system base, or
      // one not found, adds nothing.
      std::vector<TObjectKey> needs;
      if (const TCollation* base = FMaster.FindCollation(collation.BaseCollation);
          base && !base->System)
        needs.push_back({kCollation, base->Name, ""});
      EmitDdl("CREATE COLLATION " + QuoteIdentifier(collation.Name) + " " + definition,
              {{kCollation, collation.Name, ""}}, needs);
      Log("Collation ausente: " + collation.Name);
      continue;
    }
    // A collation is never changed in place: what uses it sorts by it.
    std::string targetDefinition = CollationDefinition(FTarget, *target);
    if (targetDefinition != definition)
      Warn(Format("collation %s: %s no cliente, %s no master; o Firebird nao a altera",
                  collation.Name.c_str(), targetDefinition.c_str(), definition.c_str()));
  }
  // Target-only user collations are reported, not dropped.
  for (const auto& collation : FTarget.Collations)
    if (!collation.System && !FMaster.FindCollation(collation.Name))
      OnlyInTarget("collation", collation.Name);
  // The collation a character set's text takes when none is named.
  for (const auto& charSet : FMaster.CharacterSets) {
    const TCharacterSet* target = FTarget.FindCharacterSet(charSet.Name);
    // Only character sets present in both catalogs are compared, and an empty master default
    // leaves the target's default alone.
    if (!target || target->DefaultCollation == charSet.DefaultCollation ||
        charSet.DefaultCollation.empty())
      continue;
    std::vector<TObjectKey> needs;
    if (const TCollation* collation = FMaster.FindCollation(charSet.DefaultCollation);
        collation && !collation->System)
      needs.push_back({kCollation, collation->Name, ""});
    EmitDdl("ALTER CHARACTER SET " + QuoteIdentifier(charSet.Name) + " SET DEFAULT COLLATION " +
                QuoteIdentifier(charSet.DefaultCollation),
            {}, needs);
    Log("Collation padrao diferente: " + charSet.Name);
  }
}
