/*
 * Lists for the verification log what still differs between master and target after an update. It
 * compares the two catalogs again and reports the comparer's build failures and each difference
 * item that the run has not already counted. Each entry is worded by whether the target lacks the
 * object or holds it in a different form.
 */
#include "verify/RemainingDifferences.h"

#include <algorithm>

#include "apply/IsqlBatch.h"
#include "compare/TSchemaComparer.h"
#include "script/ScriptReader.h"
#include "text/TextRules.h"

namespace {

constexpr const char* kEntry = "FALHA VERIFICACAO: ";
constexpr const char* kBuildFailure = "FALHA ESTRUTURA: ";

// Statements as a run hands them to the target: written to a script and read back.
std::vector<std::string> AsRun(const std::vector<TScriptStatement>& AStatements) {
  // Texts are matched exactly against the statements the run counted. They therefore go through
  // the same script writing and reading to come out in the same form, and blocks come back through
  // BlockStatement.
  TStringList script;
  WriteStatements(script, AStatements);
  std::vector<std::string> texts;
  TScriptReader reader([&](const std::string& AStatement) { texts.push_back(AStatement); }, {},
                       [&](const std::string& ABlock) { texts.push_back(BlockStatement(ABlock)); });
  for (int i = 0; i < script.Count(); ++i) reader.ReadLine(script.Get(i));
  reader.Finish();
  return texts;
}

// The kinds of object an item's key names: their word in the log and whether the target holds
// one of that name, in whatever form. A relation's and a package body's are told apart below.
struct TKind {
  int Kind;
  const char* Word;
  bool (*Present)(const TCatalog& ATarget, const std::string& AName);
};

const TKind kKinds[] = {
    {objectkind::kTrigger, "trigger",
     [](const TCatalog& C, const std::string& N) { return C.FindTrigger(N) != nullptr; }},
    {objectkind::kProcedure, "procedure",
     [](const TCatalog& C, const std::string& N) { return C.FindProcedure(N) != nullptr; }},
    {objectkind::kException, "excecao",
     [](const TCatalog& C, const std::string& N) { return C.FindException(N) != nullptr; }},
    {objectkind::kDomain, "dominio",
     [](const TCatalog& C, const std::string& N) { return C.FindDomain(N) != nullptr; }},
    {objectkind::kIndex, "indice",
     [](const TCatalog& C, const std::string& N) { return C.FindIndex(N) != nullptr; }},
    {objectkind::kRole, "role",
     [](const TCatalog& C, const std::string& N) { return C.FindRole(N) != nullptr; }},
    {objectkind::kGenerator, "generator",
     [](const TCatalog& C, const std::string& N) { return C.FindGenerator(N) != nullptr; }},
    {objectkind::kFunction, "funcao",
     [](const TCatalog& C, const std::string& N) { return C.FindFunction(N) || C.FindUdf(N); }},
    {objectkind::kCollation, "collation",
     [](const TCatalog& C, const std::string& N) { return C.FindCollation(N) != nullptr; }},
    {objectkind::kPackageHeader, "pacote",
     [](const TCatalog& C, const std::string& N) { return C.FindPackage(N) != nullptr; }},
    {objectkind::kPackageBody, "corpo do pacote",
     [](const TCatalog& C, const std::string& N) {
       // A package body counts as present only when the package's body source holds more than
       // blanks.
       const TPackage* package = C.FindPackage(N);
       return package && !Trim(package->BodySource).empty();
     }},
};

// What an item's key names, in the log's words, and whether the target holds it.
std::string ObjectText(const TCatalog& AMaster, const TObjectKey& AKey) {
  if (AKey.Kind == objectkind::kRelation) {
    if (!AKey.Field.empty()) return "campo " + AKey.Name + "." + AKey.Field;
    // Whether a relation is a view is read from the master, which holds the object described.
    return (AMaster.FindView(AKey.Name) ? "view " : "tabela ") + AKey.Name;
  }
  for (const auto& kind : kKinds)
    if (kind.Kind == AKey.Kind) return kind.Word + (" " + AKey.Name);
  return "chave " + AKey.Name;
}

bool Present(const TCatalog& ATarget, const TObjectKey& AKey) {
  if (AKey.Kind == objectkind::kRelation) {
    const TRelation* relation = ATarget.FindRelation(AKey.Name);
    return relation && (AKey.Field.empty() || relation->FindColumn(AKey.Field));
  }
  for (const auto& kind : kKinds)
    if (kind.Kind == AKey.Kind) return kind.Present(ATarget, AKey.Name);
  // A kind outside the table counts as present, so its entry reports a difference rather than an
  // absence.
  return true;
}

std::string Entry(const TCatalog& AMaster, const TCatalog& ATarget, const TScriptItem& AItem,
                  const std::string& AStatement) {
  // The statement is logged on one line, cut to its first 200 characters.
  const std::string statement = Copy(OneLine(AStatement), 1, 200);
  if (AItem.Provides.empty()) return kEntry + ("ainda pendente apos a atualizacao: " + statement);
  // Only the first object the item provides names the entry.
  const TObjectKey& key = AItem.Provides.front();
  if (!Present(ATarget, key))
    return kEntry + ObjectText(AMaster, key) + " ausente no cliente apos a atualizacao";
  return kEntry + ObjectText(AMaster, key) +
         " ainda difere do master apos a atualizacao: " + statement;
}

}  // namespace

std::vector<std::string> RemainingDifferences(const TCatalog& AMaster, const TCatalog& ATarget,
                                              const TCountedOutcome& ACounted,
                                              const TTargetRows& ARows) {
  TStringList unused;
  // The comparer's log goes to a list that is never read; only its items and failures are used.
  TSchemaComparer comparer(AMaster, ATarget, unused, {}, {}, ARows);
  std::vector<TScriptItem> items = comparer.Differences();
  std::vector<std::string> entries;
  for (const auto& failure : comparer.Failures())
    if (!ACounted.BuildFailures.count(failure))
      entries.push_back(kEntry + (failure.rfind(kBuildFailure, 0) == 0
                                      ? failure.substr(std::string(kBuildFailure).size())
                                      : failure));
  for (const auto& item : items) {
    std::vector<std::string> statements = AsRun(item.Statements);
    // An item that yields no statement text once written and read back gives no entry.
    if (statements.empty()) continue;
    // The item as the run may have sent it: whole, or its stub and what completes it.
    std::vector<std::string> sent = statements;
    for (const auto* part : {&item.Stub, &item.AfterStub})
      for (auto& text : AsRun(*part)) sent.push_back(std::move(text));
    // If any of the item's texts, whole or as stub and completion, is among the counted
    // statements, the run already reported it. Only items none of whose texts was counted get an
    // entry, worded with their last statement.
    bool counted = std::any_of(sent.begin(), sent.end(), [&](const std::string& AText) {
      return ACounted.Statements.count(AText) > 0;
    });
    if (!counted) entries.push_back(Entry(AMaster, ATarget, item, statements.back()));
  }
  return entries;
}
