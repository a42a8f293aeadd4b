#pragma once

#include <functional>
#include <string>

#include "script/SqlScanner.h"

// Groups the lines of an update script into DDL statements and PSQL blocks.
//
// Outside a block, lines are trimmed and joined by single blanks; a line with a ";" in code
// (not in a literal, a delimited identifier or a comment) completes a statement, which is
// handed to the statement consumer at once without those ";". A line that ends inside a
// "--" comment, a literal or a delimited identifier is joined to the next by a line break
// instead, so the comment swallows nothing and the literal keeps its text: where a literal or
// identifier goes on past a line's end, that line keeps its trailing blanks and the next its
// leading ones. Between the marker lines "/*BEGIN PSQL*/" and "/*END PSQL*/" lines are
// gathered unchanged, each followed by CR LF, and the trimmed block goes to the block
// consumer.
//
// Nothing is dropped without a word: text that a "/*BEGIN PSQL*/" interrupts, and whatever
// is pending when Finish is called (a statement no ";" ends, a block no end marker closes),
// goes to the lost-text consumer unless it is only blanks and comments.
class TScriptReader {
 public:
  using TStatementConsumer = std::function<void(const std::string& AStatement)>;
  using TLostTextConsumer = std::function<void(const std::string& AReason, const std::string& AText)>;
  using TBlockConsumer = std::function<void(const std::string& ABlock)>;

  // Each completed block goes to AOnBlock at once, so that a caller sees statements and blocks
  // in script order; without AOnBlock, blocks are read and dropped.
  explicit TScriptReader(TStatementConsumer AOnStatement, TLostTextConsumer AOnLostText = {},
                         TBlockConsumer AOnBlock = {});

  void ReadLine(const std::string& ALine);
  // After the last line: reports what is still pending.
  void Finish();

 private:
  void ReportPending(const std::string& AReason);
  void ClearBuffer();

  TStatementConsumer FOnStatement;
  TLostTextConsumer FOnLostText;
  TBlockConsumer FOnBlock;
  std::string FBuffer;
  bool FInBlock = false;
  TSqlScanner FScanner;
  TSqlScanner::TState FPieceEnd = TSqlScanner::TState::Code;
};
