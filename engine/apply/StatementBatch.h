#pragma once

// Consecutive statements sent to the server several at a time: one EXECUTE BLOCK whose body
// runs each of them with EXECUTE STATEMENT, in the caller's transaction, costs one round trip
// where the statements one by one cost one each. Firebird 3 runs DDL there, PSQL definitions
// (CREATE PROCEDURE, CREATE TRIGGER, ...) included.

#include <cstddef>
#include <string>
#include <vector>

// The statements AStatements[First] up to, not including, AStatements[End].
struct TStatementBatch {
  size_t First = 0;
  size_t End = 0;
  size_t Count() const { return End - First; }
};

// How large a batch may grow: the bytes of its EXECUTE BLOCK text and its statements.
struct TBatchLimits {
  size_t MaxBytes;
  size_t MaxStatements;
};

// The limits the apply stage sends its batches with (see StatementBatch.cpp for the server's own
// limits and why these are smaller).
extern const TBatchLimits kApplyBatchLimits;

// Splits statements, in order, into batches within the limits. A statement that cannot be one
// of a block's statements (too long for the server's literal, or a block of its own beyond
// MaxBytes) is a batch of its own: it runs as it is. A blank statement counts, but the block
// leaves it out.
std::vector<TStatementBatch> PlanBatches(const std::vector<std::string>& AStatements,
                                         const TBatchLimits& ALimits);

// The EXECUTE BLOCK that runs the batch's statements in order; for a batch of one statement,
// that statement itself.
std::string BatchStatement(const std::vector<std::string>& AStatements, const TStatementBatch& ABatch);
