#include "CommandLine.h"

#include <stdexcept>

const char* const kUsage =
    "Usage: qarn-update update [--settings FILE] [--master DB] [--target DB] [--dry-run] [--no-data]\n"
    "       qarn-update fleet --targets FILE ...   (see qarn-update fleet --help)\n"
    "       qarn-update download [--list FILE]   (see qarn-update download --help)\n"
    "       qarn-update changelog\n"
    "       qarn-update --help | --version\n"
    "\n"
    "Brings the target Firebird database up to the structure of the master database and\n"
    "copies the reference tables configured in the settings file.\n"
    "\n"
    "  --settings FILE  settings file (default: QarnAtualizador.Ini beside the program, or in\n"
    "                   ~/.config/qarn/ when the program is installed)\n"
    "  --master DB      master database for this run (the settings file is not changed)\n"
    "  --target DB      target database for this run (the settings file is not changed)\n"
    "  --dry-run        print the update script and change nothing\n"
    "  --no-data        update the structure only; copy no reference rows\n"
    "\n"
    "The Firebird login is SYSDBA with the built-in password unless ISC_USER and\n"
    "ISC_PASSWORD are set. Ctrl-C stops the run at its next statement. Exit status: 0 success,\n"
    "1 finished with failures or stopped by Ctrl-C, 2 error.\n"
    "\n"
    "changelog prints the product's change log, read from the change-log server, as UTF-8.\n"
    "The server and its account are built in; the environment variables QARN_CHANGELOG_HOST,\n"
    "QARN_CHANGELOG_PORT, QARN_CHANGELOG_DATABASE, QARN_CHANGELOG_USER and\n"
    "QARN_CHANGELOG_PASSWORD replace them; with an empty host nothing is read;\n"
    "QARN_CHANGELOG_REQUIRE_TLS=1 connects only over TLS to a certificate the system trusts. Exit status:\n"
    "0 success, 2 error (\"Erro de Conexão\" or the server's message on standard error).\n";

TCommandLine ParseCommandLine(const std::vector<std::string>& AArguments) {
  TCommandLine line;
  if (AArguments.empty()) throw std::invalid_argument("missing command");
  size_t i = 0;
  if (AArguments[0] == "--help" || AArguments[0] == "-h") {
    line.Action = TCommandLine::TAction::Help;
    return line;
  }
  if (AArguments[0] == "--version") {
    line.Action = TCommandLine::TAction::Version;
    return line;
  }
  if (AArguments[0] == "changelog") {
    line.Action = TCommandLine::TAction::ChangeLog;
    for (i = 1; i < AArguments.size(); ++i) {
      if (AArguments[i] != "--help" && AArguments[i] != "-h")
        throw std::invalid_argument("unknown option: " + AArguments[i]);
      line.Action = TCommandLine::TAction::Help;
    }
    return line;
  }
  if (AArguments[0] != "update") throw std::invalid_argument("unknown command: " + AArguments[0]);
  for (i = 1; i < AArguments.size(); ++i) {
    const std::string& arg = AArguments[i];
    auto value = [&](std::optional<std::string>& target) {
      if (i + 1 >= AArguments.size()) throw std::invalid_argument(arg + " needs a value");
      target = AArguments[++i];
    };
    if (arg == "--settings") {
      value(line.Settings);
    } else if (arg == "--master") {
      value(line.Master);
    } else if (arg == "--target") {
      value(line.Target);
    } else if (arg == "--dry-run") {
      line.DryRun = true;
    } else if (arg == "--no-data") {
      line.NoData = true;
    } else if (arg == "--help" || arg == "-h") {
      line.Action = TCommandLine::TAction::Help;
    } else {
      throw std::invalid_argument("unknown option: " + arg);
    }
  }
  return line;
}
