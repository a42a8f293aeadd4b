#include "ChangeLogCommand.h"

#include <cstdio>

#include "EChangeLogError.h"
#include "TChangeLogReader.h"
#include "TChangeLogSettings.h"
#include "text/TextRules.h"

namespace {
constexpr int kExitSuccess = 0;
constexpr int kExitError = 2;
}  // namespace

int RunChangeLogCommand() {
  try {
    const TChangeLogSettings settings = TChangeLogSettings::FromEnvironment();
    if (!settings.HasHost()) {
      std::fprintf(stderr, "Nenhum servidor de alteracoes configurado (QARN_CHANGELOG_HOST).\n");
      return kExitSuccess;
    }
    TChangeLogReader reader;
    // The server's text is data: nothing in it may drive the terminal.
    const std::string text = ForTerminal(reader.Read(settings));
    std::fwrite(text.data(), 1, text.size(), stdout);
    if (!text.empty() && text.back() != '\n') std::fputc('\n', stdout);
    return kExitSuccess;
  } catch (const EChangeLogConnectionError& error) {
    // The window's words first; the client library's reason below them, for whoever runs
    // this from a script.
    std::fprintf(stderr, "%s\n%s\n", error.what(), ForTerminal(error.Detail()).c_str());
    return kExitError;
  } catch (const EChangeLogError& error) {
    // The server's message (or the setting at fault) is the whole report.
    std::fprintf(stderr, "%s\n", ForTerminal(error.what()).c_str());
    return kExitError;
  }
}
