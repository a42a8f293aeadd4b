#pragma once

// Internal to the isql batch runner: the pieces that do not touch a process.

#include <string>
#include <vector>

#include "text/TStrings.h"

// The lines of isql's input file: the blocks that are not blank, each followed by "^" and
// by a query that makes isql print the block's confirmation marker, so that the output
// tells which blocks isql reached and which messages belong to which block.
TStringList BuildIsqlInput(const TStrings& ABlocks, const std::string& ANonce);

// The marker isql prints once it has run the block at `AIndex` (counted from 0 among the
// blocks that are not blank). The nonce keeps a block's own text from passing for one.
std::string BlockMarker(const std::string& ANonce, int AIndex);

// What isql's output says of one block.
struct TIsqlBlockOutcome {
  bool Reached = false;               // its marker was printed: isql got past it
  std::vector<std::string> Messages;  // what isql printed for it, blank lines left out
  // Failed when isql never got past it, or printed for it anything but warnings.
  bool Failed() const;
};

// The output's lines shared out among `ABlockCount` blocks: the lines before a block's
// marker (and after the previous one) are that block's. Lines after the last marker that
// was printed belong to the first block not reached.
std::vector<TIsqlBlockOutcome> ReadIsqlOutcome(const std::vector<std::string>& ALines,
                                               int ABlockCount, const std::string& ANonce);


// The lines of isql's output file: a UTF-8 or UTF-16 byte-order mark selects that encoding
// (UTF-16 comes back as UTF-8), otherwise the bytes stay as they are; lines end at CR LF,
// a lone CR or a lone LF.
std::vector<std::string> SplitIsqlOutput(const std::string& ABytes);
