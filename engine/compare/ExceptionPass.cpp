/*
 * Brings the target's exceptions in line with the master's: a missing one is created, one with
 * another message is rewritten with CREATE OR ALTER, and target-only ones are only reported.
 */
#include "compare/SqlText.h"
#include "compare/TSchemaComparer.h"
#include "script/SqlNames.h"

void TSchemaComparer::CompareExceptions() {
  Log("Comparando excecoes...");
  for (const auto& exception : FMaster.Exceptions) {
    const TException* target = FTarget.FindException(exception.Name);
    // An equal message emits nothing.
    if (target && target->Message == exception.Message) continue;
    // The message is kept without a character set: the target gets the master's bytes.
    EmitDdl(std::string(target ? "CREATE OR ALTER EXCEPTION " : "CREATE EXCEPTION ") +
                QuoteIdentifier(exception.Name) + " " + StoredBytesLiteral(exception.Message),
            {{objectkind::kException, exception.Name, ""}});
    Log((target ? "Excecao diferente: " : "Excecao ausente: ") + exception.Name);
  }
  for (const auto& exception : FTarget.Exceptions)
    if (!FMaster.FindException(exception.Name)) OnlyInTarget("excecao", exception.Name);
}
