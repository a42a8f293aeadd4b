#pragma once

#include <map>
#include <string>
#include <utility>

struct TTargetRows;

// The answers a comparison got about the target's rows (does a table hold any, how many NULLs a
// column holds), kept so that a later comparison in the same run is given them again without
// asking the target.
struct TTargetRowAnswers {
  std::map<std::string, bool> HasRows;
  std::map<std::pair<std::string, std::string>, long long> NullCounts;
};

// AAsk's questions, each answer kept in AAnswers as it comes.
TTargetRows RecordedRows(TTargetRows AAsk, TTargetRowAnswers& AAnswers);

// The kept answers. A question never asked counts a table as holding rows and a column as
// holding NULLs: what the rows decide stays a warning, and no statement is asked for it.
TTargetRows AnsweredRows(const TTargetRowAnswers& AAnswers);
