#pragma once

// Internal: the pattern every catalog query of the engine follows. A fresh transaction and
// statement of their own, configured by ConfigureTransaction; Open starts the transaction
// and executes; Finish closes the statement and commits. Whatever way the query is left,
// the statement is released first and then the transaction (rolled back if still active).

#include <string>

#include "TFbStatement.h"
#include "TFbTransaction.h"
#include "UDBStructureUpdater.h"

class TDBStructureUpdater::TCatalogQuery {
 public:
  // Statements run as written, such as DDL from a script: a colon in them is no parameter.
  static constexpr bool kUnparameterised = false;

  TCatalogQuery(fb::TFbConnection* ADatabase, const std::string& ASQL, bool AParameterised = true) {
    ConfigureTransaction(FTransaction, ADatabase);
    FStatement.SetDatabase(ADatabase);
    FStatement.SetTransaction(&FTransaction);
    FStatement.SetParamCheck(AParameterised);
    FStatement.SetSQL(ASQL);
  }

  fb::TFbStatement& Statement() { return FStatement; }
  fb::TFbStatement* operator->() { return &FStatement; }

  void Open() {
    FTransaction.StartTransaction();
    FStatement.ExecQuery();
  }
  void Finish() {
    FStatement.Close();
    FTransaction.Commit();
  }

 private:
  // Declared first so that it is released last.
  fb::TFbTransaction FTransaction;
  fb::TFbStatement FStatement;
};
