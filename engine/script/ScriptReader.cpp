#include "script/ScriptReader.h"

#include <type_traits>

#include "script/ScriptFormat.h"
#include "text/TextRules.h"

namespace {

// One step of the scanner over SQL text: literals ('...', with '' inside) and block
// comments are tracked so that a quote inside a comment opens no literal.
template <class OnCode>
void Scan(const std::string& text, auto& state, OnCode onCode) {
  using State = std::remove_reference_t<decltype(state)>;
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    switch (state) {
      case State::Code:
        if (c == '\'') {
          state = State::Literal;
        } else if (c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
          state = State::Comment;
          ++i;
          continue;
        }
        break;
      case State::Literal:
        // A doubled quote closes and reopens the literal: the net effect is the same.
        if (c == '\'') state = State::Code;
        break;
      case State::Comment:
        if (c == '*' && i + 1 < text.size() && text[i + 1] == '/') {
          state = State::Code;
          ++i;
          continue;
        }
        break;
    }
    onCode(i, c, state);
  }
}

}  // namespace

TScriptReader::TScriptReader(TStatementConsumer AOnStatement)
    : FOnStatement(std::move(AOnStatement)) {}

bool TScriptReader::ScanForTerminator(const std::string& AText) {
  bool found = false;
  Scan(AText, FScanState, [&](size_t, char c, TScanState state) {
    if (c == ';' && state != TScanState::Literal) found = true;
  });
  return found;
}

std::string TScriptReader::WithoutTerminators(const std::string& AText) const {
  std::string result;
  TScanState state = TScanState::Code;
  size_t copied = 0;
  Scan(AText, state, [&](size_t i, char c, TScanState s) {
    if (c == ';' && s != TScanState::Literal) {
      result.append(AText, copied, i - copied);
      copied = i + 1;
    }
  });
  result.append(AText, copied, std::string::npos);
  return result;
}

void TScriptReader::ReadLine(const std::string& ALine) {
  std::string trimmed = Trim(ALine);
  if (trimmed == kBeginPsqlMarker) {
    // The marker line itself opens the block's text.
    FInBlock = true;
    FBuffer.clear();
    FScanState = TScanState::Code;
  }
  if (trimmed == kEndPsqlMarker) {
    std::string block = Trim(FBuffer);
    if (!block.empty()) FBlocks.Add(block);
    FBuffer.clear();
    FInBlock = false;
    FScanState = TScanState::Code;
  }
  if (FInBlock) {
    FBuffer += ALine + "\r\n";
    return;
  }
  std::string piece = " " + trimmed;
  FBuffer += piece;
  if (!ScanForTerminator(piece)) return;
  std::string statement = Trim(WithoutTerminators(FBuffer));
  FBuffer.clear();
  FScanState = TScanState::Code;
  if (!statement.empty()) FOnStatement(statement);
}
