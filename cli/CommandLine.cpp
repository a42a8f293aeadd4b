/*
 * ParseCommandLine turns the arguments after the program name into a TCommandLine. The first
 * argument chooses the command: help and version return at once, changelog takes only a help flag,
 * and update and restore read their options. Empty input, an unknown command or option, and an
 * option lacking its value all throw std::invalid_argument. kUsage is the help text printed for
 * Help.
 */
#include "CommandLine.h"

#include <stdexcept>

const char* const kUsage =
    "Usage: qarn-update update [--settings FILE] [--master DB] [--target DB] [--dry-run] [--no-data]\n"
    "                          [--no-backup] [--backup-dir DIR]\n"
    "       qarn-update restore --target DB [--backup FILE]\n"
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
    "  --no-backup      take no backup of the target before the first statement\n"
    "  --backup-dir DIR where the backup goes (default: Folder of section [Backup] of the\n"
    "                   settings file, else backups/ beside the program, or in\n"
    "                   ~/.local/state/qarn/ when installed; for a database on a server, a\n"
    "                   folder on the server, by default the database's own)\n"
    "\n"
    "An update that has statements to apply first takes a backup of the target through\n"
    "Firebird's backup service (<name>-<date>-<time>.fbk); a backup that fails stops the run\n"
    "before any statement. The newest Keep backups of each target stay (section [Backup],\n"
    "default 5).\n"
    "\n"
    "restore brings the target back to its last backup (or the one --backup names) through\n"
    "Firebird's restore service, once nothing else is attached to it; the database it replaces\n"
    "is kept beside itself under a new name.\n"
    "\n"
    "The Firebird login is SYSDBA with the built-in password unless ISC_USER and\n"
    "ISC_PASSWORD are set. Ctrl-C stops the run at its next statement. Exit status: 0 success,\n"
    "1 finished with failures or stopped by Ctrl-C, 2 error (a failed backup among them;\n"
    "restore: 0 restored, 2 refused or failed).\n"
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
  // --help and --version count only as the first argument, and anything after them is ignored;
  // "--help foo" gives Help.
  if (AArguments[0] == "--help" || AArguments[0] == "-h") {
    line.Action = TCommandLine::TAction::Help;
    return line;
  }
  if (AArguments[0] == "--version") {
    line.Action = TCommandLine::TAction::Version;
    return line;
  }
  // Each extra argument must be -h or --help. "changelog -h" gives Help, while "changelog -h
  // bogus" still throws on "bogus".
  if (AArguments[0] == "changelog") {
    line.Action = TCommandLine::TAction::ChangeLog;
    for (i = 1; i < AArguments.size(); ++i) {
      if (AArguments[i] != "--help" && AArguments[i] != "-h")
        throw std::invalid_argument("unknown option: " + AArguments[i]);
      line.Action = TCommandLine::TAction::Help;
    }
    return line;
  }
  // For "update", Action keeps the default TCommandLine gives it; only restore sets it here.
  if (AArguments[0] == "restore") line.Action = TCommandLine::TAction::Restore;
  else if (AArguments[0] != "update") throw std::invalid_argument("unknown command: " + AArguments[0]);
  // Taken once, before the loop, so a --help that turns Action into Help does not change which
  // options restore accepts.
  const bool restore = line.Action == TCommandLine::TAction::Restore;
  for (i = 1; i < AArguments.size(); ++i) {
    const std::string& arg = AArguments[i];
    // Takes the next argument whatever it looks like, so "--target --dry-run" makes the target
    // "--dry-run". It advances i so the loop skips that value. A repeated option keeps its last
    // value.
    auto value = [&](std::optional<std::string>& target) {
      if (i + 1 >= AArguments.size()) throw std::invalid_argument(arg + " needs a value");
      target = AArguments[++i];
    };
    // --target and --help are accepted by both commands, --backup only by restore, and every
    // remaining option only by update.
    if (arg == "--target") {
      value(line.Target);
    } else if (arg == "--help" || arg == "-h") {
      // --help does not stop the loop, so a later unknown option or a missing value still throws.
      line.Action = TCommandLine::TAction::Help;
    } else if (restore && arg == "--backup") {
      value(line.BackupFile);
    } else if (restore) {
      throw std::invalid_argument("unknown option: " + arg);
    } else if (arg == "--settings") {
      value(line.Settings);
    } else if (arg == "--master") {
      value(line.Master);
    } else if (arg == "--dry-run") {
      line.DryRun = true;
    } else if (arg == "--no-data") {
      line.NoData = true;
    } else if (arg == "--no-backup") {
      line.NoBackup = true;
    } else if (arg == "--backup-dir") {
      value(line.BackupDir);
    } else {
      throw std::invalid_argument("unknown option: " + arg);
    }
  }
  // Tests Action rather than the restore flag, so "restore --help" without --target returns Help
  // instead of throwing.
  if (line.Action == TCommandLine::TAction::Restore && !line.Target)
    throw std::invalid_argument("restore needs --target DB");
  return line;
}
