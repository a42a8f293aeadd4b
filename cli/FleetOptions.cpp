/*
 * Holds the fleet subcommand's usage text and parses its arguments into TFleetOptions in one pass.
 * Each usage error raises std::invalid_argument, so the caller can print the reason together with
 * the usage. Options that take a value read the next argument through a shared helper, and flags
 * only set fields. The checks that involve several options at once run after the loop, and only
 * when help was not asked for.
 */
#include "FleetOptions.h"

#include <stdexcept>

// Printed both for --help and after a usage error, so it has to describe every option the parser
// below accepts.
const char* const kFleetUsage =
    "Usage: qarn-update fleet --targets FILE [--master DB] [--settings FILE] [--jobs N]\n"
    "                         [--dry-run] [--no-data] [--report DIR] [--resume]\n"
    "                         [--no-backup] [--backup-dir DIR]\n"
    "\n"
    "Updates every target database of the targets file from one master: the master's catalog\n"
    "and reference rows are read once and shared, and up to N targets are updated at once.\n"
    "\n"
    "  --targets FILE   one target a line: NAME<TAB>DATABASE, NAME<TAB>DATABASE<TAB>SETTINGS or\n"
    "                   DATABASE (named after its file); blank lines and lines starting with #\n"
    "                   are skipped. SETTINGS is a settings file whose [Login] User= and\n"
    "                   Password= are that target's login (a relative path is taken from the\n"
    "                   targets file's folder)\n"
    "  --master DB      master database (default: MasterDB of the settings file)\n"
    "  --settings FILE  settings file: the master and the reference tables to copy\n"
    "                   (default: QarnAtualizador.Ini beside the program, or in\n"
    "                   ~/.config/qarn/ when the program is installed)\n"
    "  --jobs N         targets updated at once, 1 to 64 (default 4)\n"
    "  --dry-run        build each target's script into the report folder; change nothing\n"
    "  --no-data        update the structure only; copy no reference rows\n"
    "  --report DIR     report folder (default: fleet-<date>-<time> in the current directory):\n"
    "                   <name>.log and <name>.erros_atualizacao.log of each target, the journal,\n"
    "                   summary.json and summary.html\n"
    "  --resume         with the --report folder of an earlier run: skip the targets it finished\n"
    "                   with success or warnings against the same master, update the rest\n"
    "  --no-backup      take no backup of the targets before their first statement\n"
    "  --backup-dir DIR where each target's backup goes, <name>-<date>-<time>.fbk (default:\n"
    "                   Folder of section [Backup] of the settings file, else backups/ beside\n"
    "                   the program, or in ~/.local/state/qarn/ when installed; for a database\n"
    "                   on a server, a folder on the server, by default the database's own)\n"
    "\n"
    "The login of the master and of the targets without one of their own is SYSDBA with the\n"
    "built-in password unless ISC_USER and ISC_PASSWORD are set. Ctrl-C once starts no new\n"
    "target and lets the running ones finish; twice stops them at the next statement; the\n"
    "summary is written either way. Exit status: 0 every target ended with success or warnings,\n"
    "1 some ended with failures, 2 some could not be updated (or were not started), or an error.\n";

TFleetOptions ParseFleetOptions(const std::vector<std::string>& AArguments) {
  TFleetOptions options;
  for (size_t i = 0; i < AArguments.size(); ++i) {
    const std::string& arg = AArguments[i];
    // It captures i by reference, so calling it moves the loop past the value and the value is
    // never parsed as an option; it throws when the option is the last argument.
    auto value = [&]() -> const std::string& {
      if (i + 1 >= AArguments.size()) throw std::invalid_argument(arg + " needs a value");
      return AArguments[++i];
    };
    if (arg == "--targets") {
      options.Targets = value();
    } else if (arg == "--master") {
      options.Master = value();
    } else if (arg == "--settings") {
      options.Settings = value();
    } else if (arg == "--jobs") {
      const std::string& text = value();
      size_t used = 0;
      int jobs = 0;
      try {
        // used counts the characters stoi read. stoi skips leading whitespace, so " 8" gives used
        // 2 and is accepted, while "8x" gives used 1 against size 2 and is refused.
        jobs = std::stoi(text, &used);
      } catch (const std::logic_error&) {
        // Not a number at all: the same usage error as one out of range.
        used = 0;
      }
      // stoi's invalid_argument and out_of_range both derive from logic_error, and either leaves
      // used at 0. So "abc" or "99999999999" fail here just like "0" or "65".
      if (used != text.size() || jobs < 1 || jobs > 64)
        throw std::invalid_argument("--jobs needs a number from 1 to 64: " + text);
      options.Jobs = jobs;
    } else if (arg == "--dry-run") {
      options.DryRun = true;
    } else if (arg == "--no-data") {
      options.NoData = true;
    } else if (arg == "--report") {
      options.Report = value();
    } else if (arg == "--resume") {
      options.Resume = true;
    } else if (arg == "--no-backup") {
      options.NoBackup = true;
    } else if (arg == "--backup-dir") {
      options.BackupDir = value();
    } else if (arg == "--help" || arg == "-h") {
      options.Help = true;
    } else {
      throw std::invalid_argument("unknown option: " + arg);
    }
  }
  // Help returns before the checks that involve several options, so "fleet --help" alone is not an
  // error for lacking --targets.
  if (options.Help) return options;
  // An explicit empty value, --targets "", also counts as missing.
  if (options.Targets.empty()) throw std::invalid_argument("fleet needs --targets FILE");
  // Resume needs the folder of an earlier run's report to know which targets to skip.
  if (options.Resume && !options.Report)
    throw std::invalid_argument("--resume needs --report DIR, the folder of the run to resume");
  return options;
}
