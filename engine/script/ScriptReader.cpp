#include "script/ScriptReader.h"

#include "script/ScriptFormat.h"
#include "text/TextRules.h"

using TState = TSqlScanner::TState;

TScriptReader::TScriptReader(TStatementConsumer AOnStatement, TLostTextConsumer AOnLostText,
                             TBlockConsumer AOnBlock)
    : FOnStatement(std::move(AOnStatement)), FOnLostText(std::move(AOnLostText)), FOnBlock(std::move(AOnBlock)) {}

void TScriptReader::ClearBuffer() {
  FBuffer.clear();
  FScanner.Reset();
  FPieceEnd = TState::Code;
}

void TScriptReader::ReportPending(const std::string& AReason) {
  if (FOnLostText && !IsOnlyCommentsAndBlanks(FBuffer)) FOnLostText(AReason, Trim(FBuffer));
}

void TScriptReader::ReadLine(const std::string& ALine) {
  std::string trimmed = Trim(ALine);
  if (trimmed == kBeginPsqlMarker) {
    ReportPending(FInBlock ? "bloco PSQL sem /*END PSQL*/, nao executado"
                           : "comando sem ';' antes de um bloco PSQL, nao executado");
    // The marker line itself opens the block's text.
    FInBlock = true;
    ClearBuffer();
  }
  if (trimmed == kEndPsqlMarker) {
    std::string block = Trim(FBuffer);
    if (!block.empty() && FOnBlock) FOnBlock(block);
    FInBlock = false;
    ClearBuffer();
  }
  if (FInBlock) {
    FBuffer += ALine + "\r\n";
    return;
  }
  // A line that ended inside a literal or identifier goes on with this line unchanged; one
  // that ended in a line comment must not run into it.
  bool continuesText = FPieceEnd == TState::Literal || FPieceEnd == TState::Identifier;
  std::string piece = continuesText ? ALine : TrimLeft(ALine);
  bool terminated = false;
  FScanner.Feed(piece, [&](size_t, char c, TState state) {
    if (c == ';' && state == TState::Code) terminated = true;
  });
  // The blanks that end a line are the line's only where a literal or identifier goes on
  // past it.
  bool opensText = FScanner.State() == TState::Literal || FScanner.State() == TState::Identifier;
  if (!continuesText && !opensText) piece = TrimRight(piece);
  FBuffer += (continuesText || FPieceEnd == TState::LineComment ? "\n" : " ") + piece;
  FPieceEnd = FScanner.State();
  FScanner.EndPiece();
  if (!terminated) return;
  std::string statement = Trim(WithoutCodeSemicolons(FBuffer));
  ClearBuffer();
  if (!statement.empty()) FOnStatement(statement);
}

void TScriptReader::Finish() {
  ReportPending(FInBlock ? "bloco PSQL sem /*END PSQL*/, nao executado"
                         : "comando sem ';' no fim do script, nao executado");
  FInBlock = false;
  ClearBuffer();
}
