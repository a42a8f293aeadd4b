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

// How Firebird stores the passing of an argument (rdb$mechanism): by value, by reference, by
// descriptor, a BLOB's own way, by reference with NULL allowed; the returned value's passing
// negative when the function's result is freed after the call (FREE_IT).
constexpr int kByValue = 0;
constexpr int kByReference = 1;
constexpr int kByDescriptor = 2;
constexpr int kBlob = 3;
constexpr int kNullable = 5;

// How an argument is passed, as the declaration says it.
std::string ArgumentMechanism(int AMechanism) {
  switch (AMechanism) {
    case kByValue:
      return " BY VALUE";
    case kByReference:
    case kBlob:
      return "";
    case kByDescriptor:
      return " BY DESCRIPTOR";
    case kNullable:
      return " NULL";
  }
  throw EUpdaterError(Format("Mecanismo de argumento de UDF nao suportado: %d", AMechanism));
}

// How the returned value is passed, as "RETURNS <type>" goes on.
std::string ReturnMechanism(int AMechanism) {
  switch (AMechanism) {
    case kByValue:
      return " BY VALUE";
    case kByReference:
      return "";
    case kByDescriptor:
      return " BY DESCRIPTOR";
    case -kByReference:
      return " FREE_IT";
    case -kByDescriptor:
      return " BY DESCRIPTOR FREE_IT";
  }
  throw EUpdaterError(Format("Mecanismo de retorno de UDF nao suportado: %d", AMechanism));
}

// What follows "DECLARE EXTERNAL FUNCTION <name>": arguments and return; raises EUpdaterError
// for a type or passing it does not write. A BLOB result is an argument of its own, the last:
// "RETURNS BLOB" stores it so, and only "RETURNS BLOB FREE_IT" stores one freed after the call.
std::string Signature(const TCatalog& ACatalog, const TUdf& AUdf) {
  std::vector<std::string> arguments;
  std::string returns;
  const int count = static_cast<int>(AUdf.Arguments.size());
  for (int i = 0; i < count; ++i) {
    const TUdfArgument& argument = AUdf.Arguments[static_cast<size_t>(i)];
    if (argument.Position == 0 && AUdf.ReturnArgument == 0) {
      returns = "RETURNS " + ArgumentType(ACatalog, argument) + ReturnMechanism(argument.Mechanism);
      continue;
    }
    if (argument.Position == AUdf.ReturnArgument && argument.Mechanism == -kBlob && i == count - 1) {
      returns = "RETURNS " + ArgumentType(ACatalog, argument) + " FREE_IT";
      continue;
    }
    arguments.push_back(ArgumentType(ACatalog, argument) + ArgumentMechanism(argument.Mechanism));
  }
  if (returns.empty() && AUdf.ReturnArgument > 0)
    returns = "RETURNS PARAMETER " + std::to_string(AUdf.ReturnArgument);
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
