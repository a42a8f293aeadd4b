/*
 * These functions prepare PSQL blocks for isql and read back what it prints. IsqlMisreading
 * rejects blocks that isql would read differently from how they were sent. IsqlTerminator picks a
 * terminator found in no block, and IsqlProofTerminator and IsqlProofCommands build the commands
 * that switch to a numbered proof terminator and list isql's settings. ReadIsqlReply splits the
 * output into the echo, the messages and the proof, which Failed and IsqlFailureText then judge
 * and describe.
 */
#include "apply/IsqlBatch.h"

#include "script/ScriptFormat.h"
#include "script/SqlScanner.h"
#include "text/TextRules.h"

std::string IsqlMisreading(const std::string& ABlock) {
  // The checks run in this order and the first match gives the reason; an empty result means none
  // matched.
  if (ABlock.find('\0') != std::string::npos) return "contem um byte NUL, que encerra a linha do isql";
  // isql drops the carriage returns that end a line: the server would get another source (and
  // another text, inside a literal) than the master's.
  if (ABlock.find("\r\n") != std::string::npos) return "contem CR LF, que o isql leria sem o CR";
  TSqlScanner scanner;
  bool loneReturnInComment = false;
  scanner.Feed(ABlock, [&](size_t AIndex, char c, TSqlScanner::TState AState) {
    if (c == '\r' && AState == TSqlScanner::TState::LineComment && AIndex + 1 < ABlock.size() &&
        ABlock[AIndex + 1] != '\n')
      loneReturnInComment = true;
  });
  if (loneReturnInComment)
    return "contem um CR sozinho num comentario '--', que o isql leria ate o fim da linha seguinte";
  // A block may end inside a '--' comment, because the line ends there; any other open state would
  // swallow what follows.
  if (scanner.State() != TSqlScanner::TState::Code && scanner.State() != TSqlScanner::TState::LineComment)
    return "termina dentro de um texto ou comentario, e o isql leria o que vem depois como parte dele";
  return {};
}

std::string IsqlTerminator(const std::string& ANonce, const std::vector<std::string>& ABlocks) {
  for (int attempt = 0;; ++attempt) {
    // For nonce X7 the attempts are ^X7, then ^X71, ^X72 and so on.
    std::string stem = "^" + ANonce + (attempt ? std::to_string(attempt) : "");
    bool free = true;
    // The stem is tested without its closing caret, so no block contains the terminator or any
    // proof terminator derived from it, since all of them start with the stem.
    for (const auto& block : ABlocks) free = free && block.find(stem) == std::string::npos;
    if (free) return stem + "^";
  }
}

std::string IsqlProofTerminator(const std::string& ATerminator, int ANumber) {
  // Given ^X7^ and 3, the result is ^X7.3^.
  return ATerminator.substr(0, ATerminator.size() - 1) + "." + std::to_string(ANumber) + "^";
}

namespace {

std::string ProofEchoLine(const std::string& ATerminator, const std::string& AProof) {
  return "SET TERM " + AProof + " " + ATerminator;
}

}  // namespace

std::string IsqlProofCommands(const std::string& ATerminator, const std::string& AProof) {
  // The first command switches to the proof terminator and is ended by the current one; SET, ended
  // by the proof, lists the settings; the last command switches back.
  return ProofEchoLine(ATerminator, AProof) + "\nSET" + AProof + "\nSET TERM " + ATerminator +
         " " + AProof;
}

std::string BlockStatement(const std::string& ABlock) {
  std::string text = Trim(ABlock);
  if (text.rfind(kBeginPsqlMarker, 0) == 0) text = Trim(text.substr(std::string(kBeginPsqlMarker).size()));
  return text;
}

std::string BlockHead(const std::string& ABlock) {
  for (const auto& line : SplitLines(BlockStatement(ABlock)))
    if (!Trim(line).empty()) return Trim(line);
  return Trim(ABlock);
}

bool TIsqlReply::Failed() const {
  // Error texts make the reply fail; otherwise it fails only when it has messages and none of them
  // mentions a warning, in any case.
  if (Ended || !Trusted()) return true;
  for (const auto& message : Messages)
    if (Pos("Statement failed", message) > 0 || Pos("SQL error code", message) > 0) return true;
  bool warned = false;
  for (const auto& message : Messages) warned = warned || Pos("WARNING", UpperCase(message)) > 0;
  return !Messages.empty() && !warned;
}

namespace {

// The lines of a text as isql reads and echoes them: the carriage returns before each line
// feed dropped.
std::vector<std::string> AsIsqlReadsIt(const std::string& AText) {
  std::string text;
  text.reserve(AText.size());
  size_t returns = 0;
  for (char c : AText) {
    if (c == '\r') {
      ++returns;
      continue;
    }
    // A CR is kept only when something other than LF follows it, so "a\r\r\nb\rc" reads as
    // "a\nb\rc"; trailing CRs are kept as well.
    if (c != '\n') text.append(returns, '\r');
    returns = 0;
    text += c;
  }
  text.append(returns, '\r');
  return SplitLines(text);
}

}  // namespace

TIsqlReply ReadIsqlReply(const std::vector<std::string>& ALines, const std::string& ASent,
                         const std::string& ATerminator, const std::string& AProof) {
  TIsqlReply reply;
  std::vector<std::string> sent = AsIsqlReadsIt(ASent);
  size_t echoed = 0;
  while (echoed < sent.size() && echoed < ALines.size() && ALines[echoed] == sent[echoed]) ++echoed;
  reply.EchoedAsSent = echoed == sent.size();
  const std::string proofEcho = ProofEchoLine(ATerminator, AProof);
  // When the echo differs from what was sent, every line from the start is taken as a message.
  size_t i = reply.EchoedAsSent ? echoed : 0;
  for (; i < ALines.size() && ALines[i] != proofEcho; ++i)
    if (!Trim(ALines[i]).empty()) reply.Messages.push_back(ALines[i]);
  // The settings list names the terminator in force: "Terminator:", blanks, the proof.
  reply.Proven = false;
  // Proven stays false if the proof's echo never appears, because the scan then starts past the
  // end.
  for (; i < ALines.size() && !reply.Proven; ++i) {
    std::string line = Trim(ALines[i]);
    reply.Proven = line.rfind("Terminator:", 0) == 0 && Trim(line.substr(11)) == AProof;
  }
  return reply;
}

std::string IsqlFailureText(const std::vector<TIsqlReply>& AReplies, const std::string& ABlock) {
  std::string text;
  bool ended = false, misread = false;
  for (const auto& reply : AReplies) {
    ended = ended || reply.Ended;
    misread = misread || !reply.EchoedAsSent;
    for (const auto& message : reply.Messages) {
      std::string trimmed = Trim(message);
      // Pos counts from 1, so this skips the lines that begin with isql's position notes.
      if (Pos("After line ", trimmed) == 1 || Pos("At line ", trimmed) == 1) continue;
      if (!text.empty()) text += " | ";
      text += trimmed;
    }
  }
  if (misread) text = "o isql leu o bloco de outra forma" + (text.empty() ? "" : " | " + text);
  // A block that never ran leads with its first line; otherwise the first line, cut to 120
  // characters, closes the text.
  if (ended) {
    std::string head = "bloco nao executado: " + BlockHead(ABlock);
    return text.empty() ? head : head + " | " + text;
  }
  // isql's message does not always name the object: the block's first line does.
  return text + " | bloco: " + Copy(BlockHead(ABlock), 1, 120);
}
