#pragma once

// Internal to the isql runner: the pieces that do not touch a process.

#include <string>
#include <vector>

// Why isql would read a block otherwise than the server would, or empty when it reads it
// the same. isql reads its input line by line: a NUL byte ends its line (the rest of the line
// is lost) and the carriage returns before a line feed are dropped (the source, and a literal
// holding them, would differ from the master's); a block that ends inside a literal, an
// identifier or a block comment would take in whatever follows it. Such a block never reaches
// isql's input.
std::string IsqlMisreading(const std::string& ABlock);

// A statement terminator for isql that occurs in none of the blocks, made from the nonce:
// isql can end a statement only where the engine put one, whatever a block holds.
std::string IsqlTerminator(const std::string& ANonce, const std::vector<std::string>& ABlocks);

// The block without the script's "/*BEGIN PSQL*/" line: the statement itself.
std::string BlockStatement(const std::string& ABlock);
// The first line of a block's statement: what names the block in a message.
std::string BlockHead(const std::string& ABlock);

// What isql printed for one statement: its echo, then its messages.
struct TIsqlReply {
  bool Ended = false;              // isql ended before it had finished the statement
  bool EchoedAsSent = true;        // isql's echo shows the statement it read is the one sent
  std::vector<std::string> Messages;  // what it printed after the echo, blank lines left out
  // True when isql never finished the statement, read another, or printed anything but
  // warnings for it.
  bool Failed() const;
};

// Splits what isql printed for a statement into its echo and its messages: the first lines
// must repeat the statement's lines as sent (isql drops the carriage returns that end them).
TIsqlReply ReadIsqlReply(const std::vector<std::string>& ALines, const std::string& ASent);

// One failure entry's text for a block: isql's messages on one line, without the line that
// points into isql's input, and the block's first line.
std::string IsqlFailureText(const std::vector<TIsqlReply>& AReplies, const std::string& ABlock);
