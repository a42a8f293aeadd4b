#include "TerminalText.h"

#include <unistd.h>

#include "text/TextRules.h"
#include "text/Utf8.h"

std::string TerminalText(const std::string& AText) {
  return ForTerminal(ToDisplayText(AText));
}

void WriteDataLine(std::FILE* AStream, const std::string& ALine) {
  const std::string bytes = (isatty(fileno(AStream)) ? TerminalText(ALine) : ALine) + "\n";
  // Written whole: a NUL byte in the line ends no line here.
  std::fwrite(bytes.data(), 1, bytes.size(), AStream);
}
