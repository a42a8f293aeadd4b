#include "apply/StatementBatch.h"

#include <optional>

#include "text/TextRules.h"

namespace {

// Firebird 3.0.11's limits, measured on this kind of machine:
// - a statement's text: 10,485,760 bytes ("SQL statement is too long. Maximum size is
//   10485760 bytes.");
// - a string literal: 65,535 bytes, and 16,383 characters under a UTF8 connection, as the
//   engine's are ("String literal with N characters exceeds the maximum length of 16383
//   characters for the UTF8 character set", counted once its doubled quotes are undone): a longer
//   statement cannot be EXECUTE STATEMENT's literal and runs on its own;
// - the compiled block: no limit below the text's. 150,000 EXECUTE STATEMENTs (10.4 MB) and
//   630 literals of 16,300 characters (10.3 MB) each compiled, but compiling costs about 65 us
//   and 1.7 KB of the server's memory per statement.
// A batch stays far below them: 64 KB and 200 statements cost a few milliseconds to compile,
// make a 500-table schema about ten round trips, and keep small what a refused batch costs
// (its statements are run again one by one).
constexpr size_t kLiteralBytes = 65535;
constexpr size_t kLiteralCharacters = 16383;

const char* const kBlockHead = "EXECUTE BLOCK AS BEGIN\n";
const char* const kBlockTail = "END";
const char* const kStatementHead = "EXECUTE STATEMENT '";
const char* const kStatementTail = "';\n";

// The statement as EXECUTE STATEMENT's literal: its quotes doubled.
std::string Literal(const std::string& AStatement) { return ReplaceAll(AStatement, "'", "''"); }

// UTF-8 characters: the bytes that begin one.
size_t Utf8Characters(const std::string& AText) {
  size_t count = 0;
  for (unsigned char c : AText)
    if ((c & 0xC0) != 0x80) ++count;
  return count;
}

const size_t kFrameBytes = std::char_traits<char>::length(kBlockHead) + std::char_traits<char>::length(kBlockTail);

// The bytes the statement adds to a block (none for a blank one, which the block leaves out);
// nothing when it cannot be one of a block's statements.
std::optional<size_t> BlockBytes(const std::string& AStatement, const TBatchLimits& ALimits) {
  if (Trim(AStatement).empty()) return 0;
  if (AStatement.size() > kLiteralBytes || Utf8Characters(AStatement) > kLiteralCharacters) return std::nullopt;
  const size_t bytes = std::char_traits<char>::length(kStatementHead) + Literal(AStatement).size() +
                       std::char_traits<char>::length(kStatementTail);
  if (kFrameBytes + bytes > ALimits.MaxBytes) return std::nullopt;
  return bytes;
}

}  // namespace

const TBatchLimits kApplyBatchLimits = {64 * 1024, 200};

std::vector<TStatementBatch> PlanBatches(const std::vector<std::string>& AStatements,
                                         const TBatchLimits& ALimits) {
  std::vector<TStatementBatch> batches;
  size_t bytes = 0;
  bool open = false;  // the last batch takes more statements
  for (size_t i = 0; i < AStatements.size(); ++i) {
    const std::optional<size_t> add = BlockBytes(AStatements[i], ALimits);
    if (!add) {
      batches.push_back({i, i + 1});
      open = false;
    } else if (open && bytes + *add <= ALimits.MaxBytes && batches.back().Count() < ALimits.MaxStatements) {
      batches.back().End = i + 1;
      bytes += *add;
    } else {
      batches.push_back({i, i + 1});
      bytes = kFrameBytes + *add;
      open = true;
    }
  }
  return batches;
}

std::string BatchStatement(const std::vector<std::string>& AStatements, const TStatementBatch& ABatch) {
  if (ABatch.Count() == 1) return AStatements[ABatch.First];
  std::string block = kBlockHead;
  for (size_t i = ABatch.First; i < ABatch.End; ++i)
    if (!Trim(AStatements[i]).empty()) block += kStatementHead + Literal(AStatements[i]) + kStatementTail;
  return block + kBlockTail;
}
