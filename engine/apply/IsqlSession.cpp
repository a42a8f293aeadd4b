#include "apply/IsqlSession.h"

#include <stdexcept>

#include "text/TextRules.h"

namespace {

// How long one wait for isql's output lasts before the engine looks whether isql still runs.
constexpr int kPollMilliseconds = 200;

}  // namespace

TIsqlSession::TIsqlSession(const std::string& AIsql, const std::string& ADatabase, const TIsqlLogin& ALogin,
                           const std::string& AFolder, const std::vector<std::string>& AStatements) {
  // A private file reserves a random name; the pipes take its place.
  FInputPipe = platform::CreatePrivateFile(AFolder, "temp_psql-", ".sql");
  platform::DeleteFileIfExists(FInputPipe);
  FOutputPipe = FInputPipe.substr(0, FInputPipe.size() - 4) + ".log";
  const std::string nonce = FInputPipe.substr(FInputPipe.rfind("temp_psql-") + 10, 6);
  try {
    platform::CreatePipeFile(FInputPipe);
    platform::CreatePipeFile(FOutputPipe);
    FConversation = std::make_unique<platform::TPipeConversation>(FInputPipe, FOutputPipe);
  } catch (const std::runtime_error&) {
    platform::DeleteFileIfExists(FInputPipe);
    platform::DeleteFileIfExists(FOutputPipe);
    throw;
  }
  FTerminator = IsqlTerminator(nonce, AStatements);
  FMarker = "SET HEADING OFF" + FTerminator;
  // The password travels in isql's environment, never on its command line. The sources are
  // UTF-8 text, and the server converts them to the target's character sets.
  FIsql = std::make_unique<platform::TChildProcess>(
      AIsql,
      std::vector<std::string>{"-m", "-ch", "UTF8", "-user", ALogin.User, "-input", FInputPipe, "-output", FOutputPipe,
                               ADatabase},
      // A UTF-8 locale, whatever the caller's: the database's name is UTF-8 text.
      platform::TEnvironment{{"ISC_PASSWORD", ALogin.Password}, {"LC_ALL", "C.UTF-8"}}, true);
  if (!FIsql->Started()) {
    FProblem = "isql nao pode ser iniciado: " + AIsql;
    FNotStarted = true;
    return;
  }
  bool ended = false;
  std::vector<std::string> lines =
      Converse("SET TERM " + FTerminator + " ;\nSET HEADING OFF" + FTerminator + "\nSET AUTODDL OFF" + FTerminator +
                   "\nSET ECHO ON" + FTerminator,
               ended);
  for (const auto& line : lines)
    if (!Trim(line).empty()) FConnectionMessages.push_back(line);
  if (ended) {
    FProblem = "isql terminou antes de receber os blocos: " + AIsql;
  } else {
    for (const auto& line : FConnectionMessages)
      if (Pos("Statement failed", line) > 0) FProblem = "isql nao se conectou ao banco";
  }
}

TIsqlSession::~TIsqlSession() {
  // isql, if still running, goes first: then nothing holds the pipes.
  FIsql.reset();
  FConversation.reset();
  platform::DeleteFileIfExists(FInputPipe);
  platform::DeleteFileIfExists(FOutputPipe);
}

std::vector<std::string> TIsqlSession::Converse(const std::string& AText, bool& AEnded) {
  AEnded = false;
  FConversation->Send(AText + "\n" + FMarker + "\n");
  std::vector<std::string> lines;
  for (;;) {
    std::string output = FConversation->Exchange(kPollMilliseconds);
    FBuffer += output;
    // Complete lines only: the rest waits for its line feed.
    for (size_t end; (end = FBuffer.find('\n')) != std::string::npos;) {
      std::string line = FBuffer.substr(0, end);
      FBuffer.erase(0, end + 1);
      // Each line as isql wrote it: a byte-order mark that opens one is a source's, not an
      // encoding's.
      for (auto& piece : SplitLines(line)) {
        if (piece == FMarker) return lines;
        lines.push_back(piece);
      }
      if (line.empty()) lines.emplace_back();
    }
    if (output.empty() && FIsql->Ended()) {
      // What is left of its output came before it ended.
      FBuffer += FConversation->Exchange(0);
      for (auto& piece : SplitLines(FBuffer)) lines.push_back(piece);
      FBuffer.clear();
      AEnded = true;
      return lines;
    }
  }
}

TIsqlReply TIsqlSession::Run(const std::string& AStatement) {
  const std::string sent = AStatement + "\n" + FTerminator;
  const std::string proof = IsqlProofTerminator(FTerminator, ++FStatements);
  bool ended = false;
  std::vector<std::string> lines = Converse(sent + "\n" + IsqlProofCommands(FTerminator, proof), ended);
  TIsqlReply reply = ReadIsqlReply(lines, sent, FTerminator, proof);
  reply.Ended = ended;
  return reply;
}

platform::TProcessResult TIsqlSession::Finish() {
  FConversation->CloseInput();
  while (!FIsql->Ended()) FConversation->Exchange(kPollMilliseconds);
  return FIsql->Result();
}
