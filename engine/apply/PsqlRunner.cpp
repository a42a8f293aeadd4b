#include <algorithm>
#include <memory>

#include "DatabaseName.h"
#include "EFirebirdError.h"
#include "TFbConnection.h"
#include "UDBStructureUpdater.h"
#include "apply/IsqlBatch.h"
#include "apply/IsqlSession.h"
#include "platform/Platform.h"
#include "text/TextRules.h"

namespace {

// Blocks that share one transaction, committed together: a commit is a disk sync on the
// server, so fewer of them make the batch faster; a group that fails runs again block by
// block, each committed on its own, to find the blocks that fail.
constexpr size_t kBlocksPerGroup = 50;

// isql's pipes untouched this long, and held by no process, belong to a run that is over.
constexpr long kStaleSeconds = 600;

// An embedded database file admits one process at a time: the target is handed to isql and
// taken back as soon as isql has ended, whatever way the batch ends.
class TTargetHandover {
 public:
  explicit TTargetHandover(fb::TFbConnection& ATarget) : FTarget(ATarget) {}
  ~TTargetHandover() {
    try {
      TakeBack();
    } catch (const fb::EFirebirdError&) {
      // Only on a way out that is already an error; the next statement reports the closed connection.
    }
  }
  void HandOver() {
    if (FHandedOver || fb::IsServerDatabaseName(FTarget.DatabaseName()) || !FTarget.IsOpen()) return;
    FTarget.Close();
    FHandedOver = true;
  }
  void TakeBack() {
    if (!FHandedOver) return;
    FHandedOver = false;
    FTarget.Open();
  }

 private:
  fb::TFbConnection& FTarget;
  bool FHandedOver = false;
};

}  // namespace

std::string TDBStructureUpdater::IsqlPath() const {
  std::string local = FExecutableFolder + platform::IsqlProgramName();
  return platform::FileExists(local) ? local : platform::IsqlProgramName();
}

int TDBStructureUpdater::ExecutePsqlBlocks(const std::vector<std::string>& ABlocks,
                                           const std::function<void(int)>& AProgress) {
  if (ABlocks.empty()) return 0;
  int done = 0;
  auto progress = [&] { AProgress(done); };
  progress();

  std::vector<std::string> statements, misreadings;
  for (const auto& block : ABlocks) {
    statements.push_back(BlockStatement(block));
    misreadings.push_back(IsqlMisreading(statements.back()));
  }
  const std::string isql = IsqlPath();
  // What isql printed for the blocks that failed, logged as the server's answer.
  bool answerLogged = false;
  auto logAnswer = [&](const std::vector<TIsqlReply>& AReplies) {
    for (const auto& reply : AReplies)
      for (const auto& message : reply.Messages) {
        if (!answerLogged) DoLog("[LOG ISQL] Resposta do Firebird:");
        answerLogged = true;
        DoLog("  " + message);
      }
  };
  auto fail = [&](const std::vector<TIsqlReply>& AReplies, size_t ABlock) {
    logAnswer(AReplies);
    RefuseStatement(statements[ABlock],
                    "FALHA PSQL (ISQL): " + IsqlFailureText(AReplies, ABlocks[ABlock]));
  };

  TTargetHandover handover(*FTargetDB);
  std::unique_ptr<TIsqlSession> session;
  bool anyFailed = false;
  auto finishSession = [&] {
    if (!session) return;
    platform::TProcessResult result = session->Finish();
    session.reset();
    handover.TakeBack();
    // What isql's status says counts too: a signal, or an error status without any failed
    // block, is still a batch that did not end well.
    std::string ending;
    if (result.Signal != 0)
      ending = Format("isql interrompido pelo sinal %d", result.Signal);
    else if (result.ExitCode != 0 && !anyFailed)
      ending = Format("isql terminou com o codigo %d", result.ExitCode);
    if (!ending.empty()) {
      DoLog("[LOG ISQL] " + ending);
      FErrorsList.Add("FALHA PSQL (ISQL): " + ending);
    }
  };

  // Once isql has not shown that it read and ran a block as sent, nothing it did since is taken
  // on trust: it is ended (its open transaction goes with it) and the blocks from the first it
  // had not committed on go through the client library, each on its own.
  std::string distrust;
  auto distrustIsql = [&](const TIsqlReply& AReply, const std::string& AWhat, size_t AFrom) {
    logAnswer({AReply});
    distrust = (AReply.EchoedAsSent ? "o isql nao mostrou ter executado "
                                    : "o isql leu de outra forma ") +
               AWhat;
    DoLog(Format(
        "[LOG ISQL] %s; o isql foi encerrado e os %d bloco(s) a partir dali vao pelo client library",
        distrust.c_str(), static_cast<int>(ABlocks.size() - AFrom)));
    session.reset();
    handover.TakeBack();
  };

  size_t next = 0;
  bool staleRemoved = false;
  while (next < ABlocks.size() && !StopRequested()) {
    // A block isql would read otherwise than the server goes through the client library, in its
    // turn: never into isql's input.
    if (const std::string& reason = distrust.empty() ? misreadings[next] : distrust; !reason.empty()) {
      finishSession();
      DoLog("[LOG ISQL] Bloco executado fora do isql (" + reason +
            "): " + BlockHead(ABlocks[next]));
      try {
        RunOnTarget(statements[next]);
      } catch (const fb::EFirebirdError& error) {
        // Refused like any block: one failure entry, and the batch goes on.
        anyFailed = true;
        RefuseStatement(statements[next], "FALHA PSQL: " + OneLine(error.what()) +
                                              " | bloco: " + Copy(BlockHead(ABlocks[next]), 1, 120));
      }
      ++next;
      ++done;
      progress();
      continue;
    }
    if (!session) {
      // What an earlier run killed on the way left behind; never a running one's.
      if (!staleRemoved)
        platform::RemoveStaleFiles(FExecutableFolder, "temp_psql-", {".sql", ".log"}, kStaleSeconds);
      staleRemoved = true;
      handover.HandOver();
      session = std::make_unique<TIsqlSession>(isql, FTargetDB->DatabaseName(), FIsqlLogin, FExecutableFolder,
                                               statements);
      if (!session->Ready()) {
        // Nothing more reaches the target through this isql: every block still to run is a failure.
        int left = static_cast<int>(ABlocks.size() - next);
        if (session->NotStarted()) {
          std::string failure = Format("%s; %d bloco(s) nao executado(s)", session->Problem().c_str(), left);
          DoLog("[LOG ISQL] " + failure);
          FErrorsList.Add("FALHA PSQL (ISQL): " + failure);
          FRefusedStatements.insert(statements.begin() + static_cast<long>(next), statements.end());
          session.reset();
          handover.TakeBack();
        } else {
          TIsqlReply notRun;
          notRun.Ended = true;
          notRun.Messages = session->ConnectionMessages();
          DoLog(Format("[LOG ISQL] %s; %d bloco(s) nao executado(s)", session->Problem().c_str(), left));
          logAnswer({notRun});
          for (; next < ABlocks.size(); ++next) fail({notRun}, next);
          anyFailed = true;
          finishSession();
        }
        done = static_cast<int>(ABlocks.size());
        progress();
        return done;
      }
    }
    // One group: the blocks isql can read, up to the group's size, in one transaction.
    size_t end = next;
    while (end < ABlocks.size() && end - next < kBlocksPerGroup && misreadings[end].empty()) ++end;
    size_t ran = next;
    bool groupFailed = false;
    for (; ran < end && !groupFailed; ++ran) {
      if (ran > next && StopRequested()) break;
      TIsqlReply reply = session->Run(statements[ran]);
      groupFailed = reply.Failed();
      if (!reply.Ended && !reply.Trusted()) {
        distrustIsql(reply, "o bloco " + BlockHead(ABlocks[ran]), next);
        break;
      }
      if (!groupFailed) {
        done = std::max(done, static_cast<int>(ran + 1));
        progress();
      }
    }
    if (!distrust.empty()) continue;
    if (!groupFailed) {
      TIsqlReply commit = session->Commit();
      if (!commit.Ended && !commit.Trusted()) {
        distrustIsql(commit, "o COMMIT apos o bloco " + BlockHead(ABlocks[ran - 1]),
                     next);
        continue;
      }
      groupFailed = commit.Failed();
    }
    if (!groupFailed) {
      next = ran;
      continue;
    }
    // Taken back whole, then block by block: each failure is its own entry, and every other
    // block of the group is applied.
    session->Rollback();
    if (StopRequested()) break;
    for (size_t i = next; i < end && !StopRequested(); ++i) {
      std::vector<TIsqlReply> replies = {session->Run(statements[i])};
      if (!replies[0].Failed()) replies.push_back(session->Commit());
      if (!replies.back().Ended && !replies.back().Trusted()) {
        distrustIsql(replies.back(),
                     (replies.size() > 1 ? "o COMMIT apos o bloco " : "o bloco ") +
                         BlockHead(ABlocks[i]),
                     i);
        break;
      }
      if (replies.back().Failed()) {
        anyFailed = true;
        if (!replies.back().Ended) session->Rollback();
        fail(replies, i);
      }
      next = i + 1;
      done = std::max(done, static_cast<int>(next));
      progress();
      if (replies.back().Ended) break;
    }
    if (next < end && !StopRequested() && distrust.empty()) {
      // isql ended in the middle: the blocks it never got are failures too.
      TIsqlReply notRun;
      notRun.Ended = true;
      for (; next < end; ++next) fail({notRun}, next);
      done = std::max(done, static_cast<int>(next));
      finishSession();
    }
  }
  finishSession();
  return static_cast<int>(next);
}
