#include "EUpdaterError.h"
#include "compare/SqlText.h"
#include "compare/TSchemaComparer.h"
#include "compare/TypeRendering.h"
#include "script/SqlNames.h"
#include "text/TextRules.h"

namespace {

constexpr int kCstring = 40;

// An argument's type, its character set always stated, as the declaration wrote it.
std::string ArgumentType(const TCatalog& ACatalog, const TUdfArgument& AArgument) {
  const TFieldType& type = AArgument.Type;
  if (type.Type != kCstring) return DataTypeText(ACatalog, type, "");
  std::string text = Format("CSTRING(%d)", type.CharLength > 0 ? type.CharLength : type.Length);
  std::string charSet = type.CharSetId >= 0 ? ACatalog.CharSetName(type.CharSetId) : "";
  return charSet.empty() ? text : text + " CHARACTER SET " + charSet;
}

// How an argument or the return value is passed, as the declaration says it.
std::string Mechanism(int AMechanism, bool AReturn) {
  switch (AMechanism) {
    case 0:
      return " BY VALUE";
    case 1:
      return "";
    case 2:
      return " BY DESCRIPTOR";
    case -1:
      if (AReturn) return " FREE_IT";
      break;
    case 5:
      if (!AReturn) return " NULL";
      break;
  }
  throw EUpdaterError(Format("Mecanismo de argumento de UDF nao suportado: %d", AMechanism));
}

// What follows "DECLARE EXTERNAL FUNCTION <name>": arguments and return; raises EUpdaterError
// for a type or passing it does not write.
std::string Signature(const TCatalog& ACatalog, const TUdf& AUdf) {
  std::vector<std::string> arguments;
  std::string returns;
  for (const auto& argument : AUdf.Arguments) {
    if (argument.Position == 0 && AUdf.ReturnArgument == 0) {
      returns = "RETURNS " + ArgumentType(ACatalog, argument) + Mechanism(argument.Mechanism, true);
      continue;
    }
    arguments.push_back(ArgumentType(ACatalog, argument) + Mechanism(argument.Mechanism, false));
  }
  if (AUdf.ReturnArgument > 0) returns = "RETURNS PARAMETER " + std::to_string(AUdf.ReturnArgument);
  return (arguments.empty() ? "" : " " + JoinItems(arguments)) + " " + returns;
}

std::string Library(const TUdf& AUdf) {
  return "ENTRY_POINT " + StoredBytesLiteral(AUdf.EntryPoint) + " MODULE_NAME " +
         StoredBytesLiteral(AUdf.ModuleName);
}

}  // namespace

void TSchemaComparer::CompareUdfs() {
  using objectkind::kFunction;
  Log("Comparando UDFs...");
  for (const auto& udf : FMaster.Udfs) {
    const std::string name = QuoteIdentifier(udf.Name);
    const TObjectKey self{kFunction, udf.Name, ""};
    std::string signature;
    try {
      signature = Signature(FMaster, udf);
    } catch (const EUpdaterError& error) {
      Fail(Format("UDF %s nao incluida: %s", udf.Name.c_str(), error.what()));
      continue;
    }
    const std::string declare =
        "DECLARE EXTERNAL FUNCTION " + name + signature + " " + Library(udf);
    const TUdf* target = FTarget.FindUdf(udf.Name);
    const TFunction* psql = FTarget.FindFunction(udf.Name);
    if (!target && !psql) {
      EmitDdl(declare, {self});
      Log("UDF ausente: " + udf.Name);
      continue;
    }
    std::string targetSignature;
    try {
      targetSignature = target ? Signature(FTarget, *target) : "";
    } catch (const EUpdaterError& error) {
      Fail(Format("UDF %s nao comparada: %s", udf.Name.c_str(), error.what()));
      continue;
    }
    if (target && targetSignature == signature) {
      if (target->EntryPoint == udf.EntryPoint && target->ModuleName == udf.ModuleName) continue;
      EmitDdl("ALTER EXTERNAL FUNCTION " + name + " " + Library(udf), {self});
      Log("UDF diferente: " + udf.Name);
      continue;
    }
    // Other arguments, or a PSQL function in its place: made again, unless something of the
    // target's calls it.
    std::string dependents;
    if (TargetDependsOn(15, udf.Name, dependents)) {
      Warn(Format(
          "UDF %s: no cliente%s, no master%s; nao alterada: %s depende dela", udf.Name.c_str(),
          target ? (targetSignature + " " + Library(*target)).c_str() : " e uma funcao PSQL",
          (signature + " " + Library(udf)).c_str(), dependents.c_str()));
      continue;
    }
    TScriptItem item;
    item.Name = udf.Name;
    item.Statements = {{false, (target ? "DROP EXTERNAL FUNCTION " : "DROP FUNCTION ") + name},
                       {false, declare}};
    item.Provides = {self};
    Emit(std::move(item));
    Log("UDF diferente: " + udf.Name);
  }
  for (const auto& udf : FTarget.Udfs)
    if (!FMaster.FindUdf(udf.Name) && !FMaster.FindFunction(udf.Name))
      OnlyInTarget("UDF", udf.Name);
}
