#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "TStopRequest.h"
#include "UpdaterEvents.h"
#include "apply/IsqlLogin.h"
#include "text/TStrings.h"
#include "verify/TargetRowAnswers.h"

class TCatalog;
class TReferenceData;
struct TStatementBatch;
struct TSyncEntry;
struct TSyncTable;

namespace fb {
class TFbConnection;
class TFbStatement;
class TFbTransaction;
}  // namespace fb

// The schema update engine. It compares the catalog of the master database with that of
// the target, writes an update script of what the target lacks, applies it to the target
// and copies reference table rows from master to target.
//
// Both connections are borrowed: the caller opens them before the first operation and
// closes them after the last; the engine never opens, closes or releases them (except
// that an embedded target is detached and attached again around each isql session). Every
// catalog query runs in a short transaction of its own. The engine reports only through
// OnLog, OnProgress and OnStage, called synchronously on the caller's thread. A stop request
// (SetStopRequest) is honoured at the next statement boundary: the operation logs where it
// stopped and returns early, and StopRequested() tells the caller to go no further.
//
// The failure log a run keeps in AFolder (ending with a separator) unless told otherwise.
std::string FailureLogFileIn(const std::string& AFolder);

// Errors: database errors travel as fb::EFirebirdError with the server's message, the
// engine's own as EUpdaterError. Only the execution of single statements catches errors
// (a failed statement is logged and the run goes on); everything else passes unchanged
// to the caller, after the operation has released what it created.
class TDBStructureUpdater {
 public:
  TDBStructureUpdater(fb::TFbConnection* AMasterDB, fb::TFbConnection* ATargetDB);
  virtual ~TDBStructureUpdater();
  TDBStructureUpdater(const TDBStructureUpdater&) = delete;
  TDBStructureUpdater& operator=(const TDBStructureUpdater&) = delete;

  // Clears AScript and fills it with the update script: generators, tables and columns,
  // views, procedures, indices, constraints, triggers. A null AScript does nothing.
  // Progress runs over the master tables; the stage event follows the catalog reads kind by
  // kind ("lendo o master", "lendo o cliente") and the comparison pass by pass and table by
  // table. A stop request is honoured between them: the script then stays empty. Lines
  // written before an error stay.
  void BuildScript(TStrings* AScript);
  // Applies an update script to the target in the script's order: each run of DDL statements
  // in batches through the client library, a batch's statements in one round trip and one
  // transaction, a refused batch again one statement per transaction; each run of PSQL blocks
  // through isql, in groups sharing a transaction (a refused group again one by one), where a
  // block isql would misread goes through the client library, and isql starts again after it.
  // The blocks go instead in batches through the client library as the DDL statements do, a
  // refused batch through isql block by block, when SetPsqlInBatches says so, and by default
  // when the target is on a server: there isql's prepare and execute of each block cost two
  // round trips each, a batch of blocks one.
  // Failures are logged, collected in the failure list and written to the failure log
  // (FailureLogFile).
  void ExecuteScript(TStrings* AScript);
  // BuildScript into a list of its own, then ExecuteScript when it has lines.
  void ExecutarAtualizacaoCompleta();
  // Brings the rows of the listed tables (TABLE or TABLE=KEY1,KEY2) of the target to the
  // master's: both sides' rows are read in key order and merged as they come, in memory that
  // does not grow with the table; the rows the target lacks are written new (a plain INSERT
  // where the keys are whole numbers, dates or times), those it holds with other bytes with
  // UPDATE OR INSERT ... MATCHING, identical ones are left untouched, and the target's own
  // stay. A table the master lacks is a warning (WarningCount). Raises on the first table that
  // fails: a key the settings name that the table lacks, or that two master rows share, fails it
  // before any of its rows is written.
  void SyncData(TStrings* ATables);
  // SyncData commits its writes (retaining) every this many rows; each commit is a line of the
  // log. With forced writes on (Firebird's default) each commit waits for the disk: a hundred
  // rows a commit made the first copy of a large table four times slower.
  static constexpr long long kSyncCommitRows = 10000;
  void SetSyncCommitRows(long long ARows) { FSyncCommitRows = ARows > 0 ? ARows : 1; }

  const TDBStructureUpdaterLogEvent& OnLog() const { return FLog; }
  void SetOnLog(TDBStructureUpdaterLogEvent handler) { FLog = std::move(handler); }
  const TDBStructureUpdaterProgressEvent& OnProgress() const { return FProgress; }
  void SetOnProgress(TDBStructureUpdaterProgressEvent handler) { FProgress = std::move(handler); }
  void SetOnStage(TDBStructureUpdaterStageEvent handler) { FStage = std::move(handler); }

  // The stop request the engine looks at between statements; null: none. Borrowed.
  void SetStopRequest(const TStopRequest* AStop) { FStop = AStop; }
  bool StopRequested() const { return FStop && FStop->Requested(); }

  // The master's catalog, read beforehand (and shared, read-only, by the updates of several
  // targets): BuildScript then reads only the target's.
  void SetMasterCatalog(std::shared_ptr<const TCatalog> ACatalog) { FGivenMasterCatalog = std::move(ACatalog); }
  // The master's reference rows, read beforehand (TReferenceData::Read) and shared the same
  // way: SyncData then reads no master rows for the entries it holds.
  void SetReferenceData(std::shared_ptr<const TReferenceData> AData) { FReferenceData = std::move(AData); }

  // What the last BuildScript could not write (an unsupported type, a trigger of an unknown
  // kind): each is logged, and the next ExecuteScript counts it among its failures.
  int BuildFailureCount() const { return static_cast<int>(FBuildFailures.size()); }
  // True when ExecuteScript has something to apply or report: the script has lines, or the
  // last BuildScript left failures or warnings that the run's summary must count.
  bool HasWorkToApply(const TStrings* AScript) const {
    return (AScript && AScript->Count() > 0) || !FBuildFailures.empty() || !FBuildWarnings.empty();
  }
  // The failures of the last script run; after a run with failures, the failure log's
  // header comes first.
  const TStringList& ErrorsList() const { return FErrorsList; }
  // The warnings of the last run: differences the script leaves unapplied on purpose (a
  // narrowing, a NOT NULL the rows forbid), and primary, unique and foreign keys the target
  // refused, whose columns a contingency index (new or found) now covers, and entries of the
  // sync list the master lacks. Each is logged with its reason.
  int WarningCount() const {
    return static_cast<int>(FBuildWarnings.size() + FContingencyKeys.size() + FSyncWarnings.size());
  }
  // Tries each such key once more, typically after the reference rows it needed have been
  // copied. A key created now is no warning any more, and any spare contingency index on its
  // columns (IDX_ALT_..., this run's or an earlier run's) is dropped. Returns the warnings left.
  int RetryContingencyKeys();
  // Reads the target's catalog once more (one read, a fixed number of statements) and compares
  // it with the master's of the last BuildScript, as the next run would. Every difference left
  // that is neither a failure of the last run already (a statement the target refused, an item
  // the script could not hold) nor one left on purpose (a warning) is logged and becomes a
  // failure entry of its own ("FALHA VERIFICACAO: ..."), in the failure list and the failure
  // log. Call once the script, the sync and the keys' retry are done. Returns how many it found.
  int VerifyResult();

  // The folder (ending with a separator) of isql, the temporary files and the failure
  // log. The running executable's folder unless set.
  const std::string& ExecutableFolder() const { return FExecutableFolder; }
  void SetExecutableFolder(const std::string& folder) { FExecutableFolder = folder; }
  // Where the failures of a script run are saved: "erros_atualizacao.log" in the executable
  // folder unless set.
  std::string FailureLogFile() const;
  void SetFailureLogFile(const std::string& APath) { FFailureLogFile = APath; }
  // The login that isql uses; by default the built-in login overridden by ISC_USER and
  // ISC_PASSWORD.
  void SetIsqlLogin(const TIsqlLogin& login) { FIsqlLogin = login; }
  // PSQL blocks in batches through the client library (true) or through isql (false), whatever
  // the target; unset, a target on a server gets batches and a file opened embedded isql.
  void SetPsqlInBatches(bool AInBatches) { FPsqlInBatches = AInBatches; }
  // Whether this run's PSQL blocks go in batches through the client library.
  bool PsqlInBatches() const;

 private:
  class TCatalogQuery;

  // Callbacks, the transaction options of every statement, the master catalog
  // (UDBStructureUpdater.cpp)
  static void ConfigureTransaction(fb::TFbTransaction& ATransaction, fb::TFbConnection* ADatabase);
  void DoLog(const std::string& AText);
  void DoProgress(int AValue, int AMaxValue);
  void DoStage(TUpdatePhase APhase, const std::string& ADetail, int AValue, int AMaxValue);
  // The master's catalog: the one given (SetMasterCatalog), else read now, AOnStep told after
  // each kind of object (and stopping the read when it returns false).
  std::shared_ptr<const TCatalog> GivenOrReadMasterCatalog(
      const std::function<bool(int ADone, int ATotal)>& AOnStep = {}) const;

  // Execution (DdlExecution.cpp, PsqlRunner.cpp)
  enum class TContingencyOutcome { AlreadyKeyed, Created, AlreadyIndexed, NotCreated };
  // Runs one statement in a transaction of its own; a refusal is logged, becomes a failure
  // entry (or, for a key, the contingency index and a warning) and returns false.
  bool ExecuteDDL(const std::string& AStatement);
  // Runs consecutive statements in batches, each one EXECUTE BLOCK in a transaction of its own;
  // a batch the target refuses runs again one statement per transaction. AProgress is told how
  // many of them have run. Returns how many it ran (fewer when a stop request ended it early).
  int ExecuteDdlStatements(const std::vector<std::string>& AStatements,
                           const std::function<void(int)>& AProgress);
  // Writes the failure list to the failure log, the header line (date, database) first, added
  // when the list has none yet; one that cannot be written is said in the log.
  void SaveFailureLog();
  // A failure entry for a statement the target refused or never got: its object's difference
  // is counted already when the result is verified.
  void RefuseStatement(const std::string& AStatement, const std::string& AEntry);
  // Runs one statement on the target in a transaction of its own, without a separate
  // prepare; raises the server's error.
  void RunOnTarget(const std::string& AStatement);

  // Batches (BatchExecution.cpp, StatementBatch.h): what a run of statements in batches does
  // around each batch.
  struct TBatchSteps {
    // Before the batch goes to the target.
    std::function<void(const TStatementBatch&)> Sending;
    // After the target applied the batch whole.
    std::function<void(const TStatementBatch&)> Applied;
    // The batch's statements again, one by one, after the target refused it whole and nothing
    // of it was applied: each refusal becomes a failure entry of its own. It tells AProgress how
    // many of the batch have run, and returns how many ran (fewer when a stop request ended it).
    std::function<size_t(const TStatementBatch&, const std::function<void(int)>& AProgress)> OneByOne;
    // A batch of one statement goes to OneByOne at once, instead of being sent as it is first.
    bool AloneOneByOne = false;
  };
  // Sends consecutive statements to the target batch by batch, each batch in a transaction of
  // its own, in one round trip; a stop request is honoured between batches. AProgress is told
  // how many have run, batch by batch. Returns how many ran.
  int RunInBatches(const std::vector<std::string>& AStatements, const TBatchSteps& ASteps,
                   const std::function<void(int)>& AProgress);
  // Runs consecutive PSQL blocks in batches through the client library; a batch the target
  // refuses goes block by block through isql (ExecutePsqlBlocks). As ExecutePsqlBlocks otherwise.
  int ExecutePsqlInBatches(const std::vector<std::string>& ABlocks, const std::function<void(int)>& AProgress);
  // The first column of the first row of a query on the target, as text; empty for no row.
  std::string QueryTarget(const std::string& ASql);
  TContingencyOutcome EnsureContingencyIndex(const std::string& AStatement);
  // One index of a target table as the fallback sees it.
  struct TTargetIndex {
    std::string Name;
    std::string ConstraintType;  // empty for an index that backs no constraint
    bool Active = true;
    std::vector<std::string> Columns;
  };
  // The target's indices on a table (its stored name), with their columns in order.
  std::vector<TTargetIndex> TargetIndices(const std::string& ATable);
  // Drops the contingency indices (IDX_ALT_...) made for these keys, now created: on exactly
  // the key's columns, backing no constraint, unknown to the master.
  void DropSpareContingencyIndices(const std::vector<std::string>& AKeyStatements);
  // Runs consecutive blocks through isql in groups sharing a transaction (a refused group block
  // by block); a block isql would misread goes through the client library, and isql starts
  // again after it. AProgress is told how many of them have run. Returns how many it ran (fewer
  // when a stop request ended it early).
  int ExecutePsqlBlocks(const std::vector<std::string>& ABlocks,
                        const std::function<void(int)>& AProgress);
  std::string IsqlPath() const;

  // Data synchronisation (DataSync.cpp)
  void SyncTable(const std::string& AEntry, const TSyncEntry& ASync, const TCatalog& ATarget);
  const TCatalog& MasterCatalog();
  // Whether the master has the table of one entry: as read beforehand (SetReferenceData), or by
  // its catalog.
  bool MasterHasTable(const std::string& AEntry, const TSyncEntry& ASync);
  // What the sync copies of the entry's table (the master has it): as read beforehand, or
  // described now. Raises what the settings ask wrongly of it (DescribeTable).
  TSyncTable MasterTable(const std::string& AEntry, const TSyncEntry& ASync);

  fb::TFbConnection* FMasterDB;
  fb::TFbConnection* FTargetDB;
  TDBStructureUpdaterLogEvent FLog;
  TDBStructureUpdaterProgressEvent FProgress;
  TDBStructureUpdaterStageEvent FStage;
  const TStopRequest* FStop = nullptr;
  TStringList FErrorsList;
  std::vector<std::string> FBuildFailures;
  std::vector<std::string> FBuildWarnings;
  std::shared_ptr<const TCatalog> FGivenMasterCatalog;
  std::shared_ptr<const TCatalog> FMasterCatalog;  // read by BuildScript, kept for SyncData
  std::shared_ptr<const TReferenceData> FReferenceData;
  // Entries of the sync list the master lacks: skipped, each a warning.
  std::vector<std::string> FSyncWarnings;
  // The target's sync writes are committed every this many rows.
  long long FSyncCommitRows = kSyncCommitRows;
  // Key statements the target refused, a contingency index in their place.
  std::vector<std::string> FContingencyKeys;
  std::vector<std::string> FAppliedKeys;  // key statements the last script run applied
  // Statements of the last script run with a failure entry (RefuseStatement), as run.
  std::set<std::string> FRefusedStatements;
  // What the last BuildScript learnt of the target's rows, which VerifyResult asks no more.
  TTargetRowAnswers FTargetRowAnswers;
  std::string FExecutableFolder;
  std::string FFailureLogFile;
  TIsqlLogin FIsqlLogin;
  std::optional<bool> FPsqlInBatches;  // unset: in batches for a target on a server
};
