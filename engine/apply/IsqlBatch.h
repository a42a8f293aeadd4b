#pragma once

// Internal to the isql runner: the pieces that do not touch a process.

#include <string>
#include <vector>

// Why isql would read a block otherwise than the server would, or empty when it reads it
// the same. isql reads its input line by line: a NUL byte ends its line (the rest of the line
// is lost) and the carriage returns before a line feed are dropped (the source, and a literal
// holding them, would differ from the master's); a carriage return alone ends a "--" comment
// for the server but not for isql, which reads the next line as comment too; a block that ends
// inside a literal, an identifier or a block comment would take in whatever follows it. Such a
// block never reaches isql's input.
std::string IsqlMisreading(const std::string& ABlock);

// A statement terminator for isql that occurs in none of the blocks, made from the nonce, and
// whose stem (all but its last "^") occurs in none either: isql can end a statement only where
// the engine put one, whatever a block holds, and so can the proof terminators made from it.
std::string IsqlTerminator(const std::string& ANonce, const std::vector<std::string>& ABlocks);

// The terminator that proves the n-th statement ran: the terminator's stem, ".n" and "^".
std::string IsqlProofTerminator(const std::string& ATerminator, int ANumber);

// What follows a statement so that isql proves it ran it: the terminator changed to AProof,
// isql's settings listed (they name the terminator in force), the terminator set back. isql
// takes a command only once it has ended the statement before, where the engine put the
// terminator, and run it: an isql that read that terminator into a literal or a comment echoes
// these lines and lists nothing.
std::string IsqlProofCommands(const std::string& ATerminator, const std::string& AProof);

// The block without the script's "/*BEGIN PSQL*/" line: the statement itself.
std::string BlockStatement(const std::string& ABlock);
// The first line of a block's statement: what names the block in a message.
std::string BlockHead(const std::string& ABlock);

// What isql printed for one statement: its echo, then its messages, then its proof.
struct TIsqlReply {
  bool Ended = false;              // isql ended before it had finished the statement
  bool EchoedAsSent = true;        // isql's echo shows the statement it read is the one sent
  bool Proven = true;              // isql listed the proof terminator: it ran the statement
  std::vector<std::string> Messages;  // what it printed after the echo, blank lines left out
  // True when isql read the statement sent and showed that it ran it: otherwise nothing it
  // did from there on can be taken on trust.
  bool Trusted() const { return EchoedAsSent && Proven; }
  // True when isql never finished the statement, read another, gave no proof of running it,
  // or printed anything but warnings for it.
  bool Failed() const;
};

// Splits what isql printed for a statement and the proof commands after it (IsqlProofCommands
// with AProof) into its echo, its messages and its proof: the first lines must repeat the
// statement's lines as sent (isql drops the carriage returns that end them), the messages end
// where the proof commands' echo begins, and the settings listed after it must name AProof.
TIsqlReply ReadIsqlReply(const std::vector<std::string>& ALines, const std::string& ASent,
                         const std::string& ATerminator, const std::string& AProof);

// One failure entry's text for a block: isql's messages on one line, without the line that
// points into isql's input, and the block's first line.
std::string IsqlFailureText(const std::vector<TIsqlReply>& AReplies, const std::string& ABlock);
