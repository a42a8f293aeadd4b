// After the script, the sync and the keys' retry, the update reads the target back and counts
// what still differs from the master: success is what the target holds, not what was sent.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>

#include "Fixtures.h"
#include "TempDatabase.h"
#include "service/TUpdateService.h"

using namespace testsupport;

namespace {

// One update command through the service, as the fronts run it, with isql's folder, the
// failure log and the settings file in AFolder (where a stand-in isql may wait).
struct TServiceRun {
  std::string Log;
  std::vector<TUpdatePhase> Phases;
  TUpdateResult Result;
};

TServiceRun RunService(const TTempDatabase& AMaster, const TTempDatabase& ATarget,
                       const TTempFolder& AFolder, bool ADryRun = false) {
  TUpdateRequest request;
  request.MasterDB = AMaster.Path();
  request.TargetDB = ATarget.Path();
  request.IniFileName = AFolder.Path() + "QarnAtualizador.Ini";
  request.ExecutableFolder = AFolder.Path();
  request.DryRun = ADryRun;
  TServiceRun run;
  TUpdateEvents events;
  events.OnLog = [&](const std::string& ALine) { run.Log += ALine + "\n"; };
  events.OnStage = [&](TUpdatePhase APhase, const std::string&, int, int) {
    run.Phases.push_back(APhase);
  };
  TDataMdIbx connections;
  run.Result = TUpdateService(connections, TIsqlLogin::FromEnvironment()).Run(request, events);
  return run;
}

const char* const kMaster =
    "CREATE TABLE T (ID INTEGER);\n"
    "SET TERM ^ ;\n"
    "CREATE PROCEDURE P_A AS BEGIN END^\n"
    "CREATE PROCEDURE P_B AS BEGIN END^\n"
    "CREATE PROCEDURE P_C RETURNS (R INTEGER) AS BEGIN R = 1; SUSPEND; END^\n"
    "SET TERM ; ^\n";

TEST(ReadBack, ATargetChangedBehindTheProgramsBackIsNamedAndCounted) {
  // The real isql; once it has ended, someone else drops one procedure and changes another.
  TTempDatabase master(kMaster);
  TTempDatabase target("CREATE TABLE T (ID INTEGER);");
  TTempFolder folder;
  std::ofstream(folder.Path() + "isql-fb") << "#!/bin/sh\n"
                                              "isql-fb \"$@\"; status=$?\n"
                                              "for database; do :; done\n"
                                              "printf 'DROP PROCEDURE P_B;\\nSET TERM ^ ;\\n"
                                              "ALTER PROCEDURE P_C RETURNS (R INTEGER) AS BEGIN R = 2; "
                                              "SUSPEND; END^\\nSET TERM ; ^\\n"
                                              "COMMIT;\\n' | isql-fb -q \"$database\"\n"
                                              "exit $status\n";
  chmod((folder.Path() + "isql-fb").c_str(), 0755);
  TServiceRun run = RunService(master, target, folder);

  ASSERT_EQ(run.Result.ErrorMessage, "");
  EXPECT_EQ(run.Result.FailureCount, 2) << run.Log;
  EXPECT_EQ(run.Result.FirstFailure,
            "FALHA VERIFICACAO: procedure P_B ausente no cliente apos a atualizacao")
      << run.Log;
  EXPECT_FALSE(run.Result.Succeeded);
  EXPECT_EQ(ClosingMessage(run.Result), "Banco atualizado com 2 falha(s). Veja o log.");
  EXPECT_NE(run.Log.find("Verificando o resultado...\n"), std::string::npos) << run.Log;
  EXPECT_NE(
      run.Log.find(
          "  -> FALHA VERIFICACAO: procedure P_C ainda difere do master apos a atualizacao: CREATE "
          "OR ALTER PROCEDURE P_C RETURNS (R INTEGER) AS BEGIN R = 1; SUSPEND; END\n"),
      std::string::npos)
      << run.Log;
  EXPECT_EQ(run.Phases.back(), TUpdatePhase::Verifying);
  const std::string failureLog = ReadFile(folder.Path() + "erros_atualizacao.log");
  EXPECT_NE(failureLog.find(
                "\r\nFALHA VERIFICACAO: procedure P_B ausente no cliente apos a atualizacao\r\n"),
            std::string::npos)
      << failureLog;
}

TEST(ReadBack, OnlyARunThatChangedTheTargetIsReadBack) {
  TTempDatabase master(kMaster);
  TTempDatabase target("CREATE TABLE T (ID INTEGER);");
  TTempFolder folder;
  // A dry run changes nothing: there is nothing to read back.
  TServiceRun dry = RunService(master, target, folder, true);
  EXPECT_EQ(dry.Log.find("Verificando o resultado..."), std::string::npos) << dry.Log;
  TServiceRun update = RunService(master, target, folder);
  EXPECT_EQ(ClosingMessage(update.Result), "Banco Atualizado com Sucesso") << update.Log;
  EXPECT_NE(update.Log.find("Verificando o resultado...\nResultado verificado em "),
            std::string::npos)
      << update.Log;
  EXPECT_NE(update.Log.find(" s: o banco do cliente confere com o master.\n"), std::string::npos)
      << update.Log;
  // Nothing left to do, nothing sent: nothing to read back either.
  TServiceRun again = RunService(master, target, folder);
  EXPECT_EQ(again.Log.find("Verificando o resultado..."), std::string::npos) << again.Log;
  EXPECT_EQ(ClosingMessage(again.Result), "Banco Atualizado com Sucesso");
}

TEST(ReadBack, WhatTheRunCountedAlreadyIsNotCountedTwice) {
  // A table the target has as a view of its own (a failure of the comparison), a procedure on it
  // that the target refuses (a failure of the run), a key the rows break (an index in its place)
  // and a NOT NULL the rows forbid (both warnings): the read-back finds all four still there.
  TTempDatabase master(
      "CREATE TABLE T (ID INTEGER, N INTEGER);\n"
      "CREATE TABLE V_T (ID INTEGER, N INTEGER);\n"
      "CREATE TABLE DUP (ID INTEGER NOT NULL, CONSTRAINT PK_DUP PRIMARY KEY (ID));\n"
      "CREATE TABLE NN (ID INTEGER NOT NULL);\n"
      "SET TERM ^ ;\nCREATE PROCEDURE P_N RETURNS (N INTEGER) AS BEGIN FOR SELECT N FROM V_T INTO "
      ":N DO "
      "SUSPEND; END^\nSET TERM ; ^\n");
  TTempDatabase target(
      "CREATE TABLE T (ID INTEGER, N INTEGER);\n"
      "CREATE VIEW V_T (ID) AS SELECT ID FROM T;\n"
      "CREATE TABLE DUP (ID INTEGER NOT NULL);\nINSERT INTO DUP VALUES (1);\nINSERT INTO DUP "
      "VALUES (1);\n"
      "CREATE TABLE NN (ID INTEGER);\nINSERT INTO NN VALUES (NULL);\n");
  TTempFolder folder;
  TServiceRun run = RunService(master, target, folder);
  ASSERT_EQ(run.Result.ErrorMessage, "");
  EXPECT_EQ(run.Result.FailureCount, 2) << run.Log;
  EXPECT_EQ(run.Result.WarningCount, 2) << run.Log;
  EXPECT_EQ(run.Log.find("FALHA VERIFICACAO"), std::string::npos) << run.Log;
  EXPECT_NE(run.Log.find(" s: nenhuma diferenca alem das falhas e avisos ja registrados.\n"),
            std::string::npos)
      << run.Log;
}

}  // namespace
