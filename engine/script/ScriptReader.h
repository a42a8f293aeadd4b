#pragma once

#include <functional>
#include <string>

#include "text/TStrings.h"

// Groups the lines of an update script into DDL statements and PSQL blocks.
//
// Outside a block, lines are trimmed and joined by single blanks; a line with a ";"
// outside a string literal completes a statement, which is handed to the consumer at once
// with those ";" removed (a ";" inside a literal is text and stays). Between the marker
// lines "/*BEGIN PSQL*/" and "/*END PSQL*/" lines are gathered unchanged, each followed by
// CR LF, and the trimmed block goes to the block list. A "/*BEGIN PSQL*/" drops pending
// statement text; the text of an unterminated statement or of an unclosed block at the
// end of the script is never handed on.
class TScriptReader {
 public:
  using TStatementConsumer = std::function<void(const std::string& AStatement)>;

  explicit TScriptReader(TStatementConsumer AOnStatement);

  void ReadLine(const std::string& ALine);
  // The blocks completed so far, in script order.
  TStringList& Blocks() { return FBlocks; }

 private:
  enum class TScanState { Code, Literal, Comment };
  // Scans text added to the statement buffer; true when it holds a ";" outside literals.
  bool ScanForTerminator(const std::string& AText);
  // The buffer without the ";" that stand outside literals.
  std::string WithoutTerminators(const std::string& AText) const;

  TStatementConsumer FOnStatement;
  std::string FBuffer;
  bool FInBlock = false;
  TScanState FScanState = TScanState::Code;
  TStringList FBlocks;
};
