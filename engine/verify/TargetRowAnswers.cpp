/*
 * Builds row questions for the schema comparer: RecordedRows forwards each question to AAsk and
 * writes the answer into AAnswers, and AnsweredRows later gives those answers back without asking.
 * Both capture AAnswers by reference, so it must outlive the returned TTargetRows.
 */
#include "verify/TargetRowAnswers.h"

#include "compare/TSchemaComparer.h"

TTargetRows RecordedRows(TTargetRows AAsk, TTargetRowAnswers& AAnswers) {
  TTargetRows rows;
  rows.HasRows = [ask = AAsk.HasRows, &AAnswers](const std::string& ATable) {
    // An empty AAsk answers false here and 0 below, and that answer is recorded like any other.
    bool has = ask && ask(ATable);
    AAnswers.HasRows[ATable] = has;
    return has;
  };
  rows.NullCount = [ask = AAsk.NullCount, &AAnswers](const std::string& ATable,
                                                     const std::string& AColumn) {
    long long nulls = ask ? ask(ATable, AColumn) : 0;
    AAnswers.NullCounts[{ATable, AColumn}] = nulls;
    return nulls;
  };
  return rows;
}

TTargetRows AnsweredRows(const TTargetRowAnswers& AAnswers) {
  TTargetRows rows;
  rows.HasRows = [&AAnswers](const std::string& ATable) {
    auto answer = AAnswers.HasRows.find(ATable);
    return answer == AAnswers.HasRows.end() || answer->second;
  };
  rows.NullCount = [&AAnswers](const std::string& ATable, const std::string& AColumn) {
    auto answer = AAnswers.NullCounts.find({ATable, AColumn});
    return answer == AAnswers.NullCounts.end() ? 1LL : answer->second;
  };
  return rows;
}
