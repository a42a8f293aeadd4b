#include "compare/TSchemaComparer.h"
#include "script/ScriptWriter.h"
#include "script/SqlNames.h"

void TSchemaComparer::CompareExceptions() {
  Log("Comparando excecoes...");
  for (const auto& exception : FMaster.Exceptions) {
    const TException* target = FTarget.FindException(exception.Name);
    if (target && target->Message == exception.Message) continue;
    AddStatement(FScript, std::string(target ? "CREATE OR ALTER EXCEPTION " : "CREATE EXCEPTION ") +
                              QuoteIdentifier(exception.Name) + " " + QuoteLiteral(exception.Message));
    Log((target ? "Excecao diferente: " : "Excecao ausente: ") + exception.Name);
  }
  for (const auto& exception : FTarget.Exceptions)
    if (!FMaster.FindException(exception.Name)) OnlyInTarget("excecao", exception.Name);
}
