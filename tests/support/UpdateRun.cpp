/*
 * Runs the structure updater between two temporary databases and collects its log, script,
 * warnings and errors. It also turns a database's structure into text meant to compare equal
 * across databases. That text comes in two forms: isql's extract cut into blank-line-separated
 * parts and sorted, and rows from many catalog queries with their padding removed, sorted.
 * RunStructureUpdate opens one connection to each database for the engine. The comparison helpers
 * start their own isql process or connection on each call.
 */
#include "UpdateRun.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "UDBStructureUpdater.h"
#include "platform/Platform.h"

namespace testsupport {

std::string TUpdateOutcome::LogText() const {
  std::string text;
  for (const auto& line : Log) text += line + "\n";
  return text;
}

bool TUpdateOutcome::Logged(const std::string& line) const {
  for (const auto& l : Log)
    if (l == line) return true;
  return false;
}

// rfind at position 0 is a prefix test; an empty AStart matches any line, but nothing matches in
// an empty log.
bool TUpdateOutcome::LoggedFrom(const std::string& AStart) const {
  return std::any_of(Log.begin(), Log.end(),
                     [&](const std::string& line) { return line.rfind(AStart, 0) == 0; });
}

// The locals are destroyed in reverse order, so the engine goes before the two connections and the
// folder it was given.
TUpdateOutcome RunStructureUpdate(const TTempDatabase& master, const TTempDatabase& target) {
  TTempFolder folder;
  auto masterDb = master.Connect();
  auto targetDb = target.Connect();
  TDBStructureUpdater engine(masterDb.get(), targetDb.get());
  engine.SetExecutableFolder(folder.Path());
  TUpdateOutcome outcome;
  // Log lines arrive during building, executing and verifying, all before the function returns.
  engine.SetOnLog([&](const std::string& line) { outcome.Log.push_back(line); });
  TStringList script;
  engine.BuildScript(&script);
  // The script is copied before execution, so Script shows what was built whether or not it was
  // applied.
  outcome.Script = script.Items();
  if (engine.HasWorkToApply(&script)) engine.ExecuteScript(&script);
  // Read back as the update command does: what still differs is a failure too.
  if (script.Count() > 0) engine.VerifyResult();
  outcome.WarningCount = engine.WarningCount();
  const auto& errors = engine.ErrorsList().Items();
  // The first entry of ErrorsList is dropped as its header, so a list of zero or one entries
  // leaves Errors empty.
  if (errors.size() > 1) outcome.Errors.assign(errors.begin() + 1, errors.end());
  return outcome;
}

std::string ExtractSchema(const std::string& databasePath) {
  TTempFolder folder;
  std::string output = folder.Path() + "extract.sql";
  auto result = platform::RunProcess(
      "isql-fb", {"-x", "-ch", "UTF8", "-user", "SYSDBA", "-o", output, databasePath}, {});
  // On failure the message names only the database path, not isql's output.
  if (!result.Started || result.ExitCode != 0)
    throw std::runtime_error("isql -x failed on " + databasePath);
  std::stringstream text;
  text << std::ifstream(output).rdbuf();
  return text.str();
}

std::string ComparableCatalog(const TTempDatabase& database) {
  // Each query's first column is a literal tag, so rows of different kinds sort into groups and
  // cannot be taken for one another. The generator and role queries have no description filter, so
  // every user generator with its increment and every user role appears. In the key query,
  // constraint names starting with INTEG_ and index names starting with RDB$ are replaced by '',
  // and a NULL index type reads as 0.
  static const char* const kQueries[] = {
      // Comments on whatever can carry one.
      "select 'relation', rdb$relation_name, rdb$description from rdb$relations where "
      "coalesce(rdb$system_flag, 0) = 0 and rdb$description is not null",
      "select 'column', rdb$relation_name, rdb$field_name, rdb$description from "
      "rdb$relation_fields where rdb$relation_name not starting with 'RDB$' and rdb$relation_name "
      "not starting with 'MON$' and rdb$relation_name not starting with 'SEC$' and rdb$description "
      "is not null",
      "select 'domain', rdb$field_name, rdb$description from rdb$fields where rdb$field_name not "
      "starting with 'RDB$' and rdb$description is not null",
      "select 'procedure', rdb$package_name, rdb$procedure_name, rdb$description from "
      "rdb$procedures where coalesce(rdb$system_flag, 0) = 0 and rdb$description is not null",
      "select 'parameter', rdb$package_name, rdb$procedure_name, rdb$parameter_name, "
      "rdb$description from rdb$procedure_parameters where coalesce(rdb$system_flag, 0) = 0 and "
      "rdb$description is not null",
      "select 'function', rdb$package_name, rdb$function_name, rdb$description from rdb$functions "
      "where coalesce(rdb$system_flag, 0) = 0 and rdb$description is not null",
      "select 'argument', rdb$package_name, rdb$function_name, rdb$argument_name, rdb$description "
      "from rdb$function_arguments where coalesce(rdb$system_flag, 0) = 0 and rdb$description is "
      "not null",
      "select 'package', rdb$package_name, rdb$description from rdb$packages where "
      "coalesce(rdb$system_flag, 0) = 0 and rdb$description is not null",
      "select 'trigger', rdb$trigger_name, rdb$description from rdb$triggers where "
      "coalesce(rdb$system_flag, 0) = 0 and rdb$description is not null",
      "select 'exception', rdb$exception_name, rdb$description from rdb$exceptions where "
      "rdb$description is not null",
      "select 'generator', rdb$generator_name, rdb$description, rdb$generator_increment from "
      "rdb$generators where coalesce(rdb$system_flag, 0) = 0",
      "select 'index', rdb$index_name, rdb$description from rdb$indices where "
      "coalesce(rdb$system_flag, 0) = 0 and rdb$description is not null",
      "select 'role', rdb$role_name, rdb$description from rdb$roles where "
      "coalesce(rdb$system_flag, 0) = 0",
      "select 'collation', c.rdb$collation_name, s.rdb$character_set_name, "
      "c.rdb$collation_attributes, c.rdb$base_collation_name, c.rdb$description from "
      "rdb$collations c join rdb$character_sets s on s.rdb$character_set_id = "
      "c.rdb$character_set_id where coalesce(c.rdb$system_flag, 0) = 0",
      // Permissions and memberships granted by someone (the owner's own rights are made with
      // the object).
      "select 'grant', rdb$user, rdb$user_type, rdb$relation_name, rdb$object_type, rdb$privilege, "
      "rdb$grant_option, rdb$field_name from rdb$user_privileges where rdb$grantor is not null and "
      "rdb$user <> rdb$grantor",
      "select 'database', rdb$linger, rdb$character_set_name from rdb$database",
      "select 'charset', rdb$character_set_name, rdb$default_collate_name from rdb$character_sets",
      "select 'column collation', rf.rdb$relation_name, rf.rdb$field_name, c.rdb$collation_name "
      "from rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = rf.rdb$field_source "
      "join rdb$collations c on c.rdb$character_set_id = f.rdb$character_set_id and "
      "c.rdb$collation_id = rf.rdb$collation_id where rf.rdb$relation_name not starting with "
      "'RDB$' and rf.rdb$relation_name not starting with 'MON$' and rf.rdb$relation_name not "
      "starting with 'SEC$'",
      "select 'computed', rf.rdb$relation_name, rf.rdb$field_name, f.rdb$field_type, "
      "f.rdb$field_scale, f.rdb$field_precision, f.rdb$character_length, f.rdb$character_set_id, "
      "f.rdb$collation_id from rdb$relation_fields "
      "rf join rdb$fields f on f.rdb$field_name = rf.rdb$field_source where f.rdb$computed_blr is "
      "not null and rf.rdb$relation_name not starting with 'RDB$'",
      // How each argument of a UDF is passed (the extract writes RETURNS BLOB FREE_IT as a
      // plain BLOB parameter).
      "select 'udf argument', a.rdb$function_name, a.rdb$argument_position, a.rdb$mechanism, "
      "a.rdb$field_type, f.rdb$return_argument from rdb$function_arguments a join rdb$functions f "
      "on f.rdb$function_name = a.rdb$function_name where f.rdb$legacy_flag = 1",
      // An index's direction: NULL and 0 both say ascending (a restore writes the 0).
      "select 'key', rc.rdb$relation_name, rc.rdb$constraint_type, iif(rc.rdb$constraint_name "
      "starting with 'INTEG_', '', rc.rdb$constraint_name), iif(i.rdb$index_name starting with "
      "'RDB$', '', i.rdb$index_name), coalesce(i.rdb$index_type, 0), (select list(trim(s.rdb$field_name)) from "
      "rdb$index_segments s where s.rdb$index_name = i.rdb$index_name) from "
      "rdb$relation_constraints rc join rdb$indices i on i.rdb$index_name = rc.rdb$index_name "
      "where rc.rdb$relation_name not starting with 'RDB$'",
  };
  // One connection serves all queries; each SelectRows call runs in a transaction of its own.
  auto connection = database.Connect();
  std::vector<std::string> rows;
  for (const char* query : kQueries)
    for (auto& row : SelectRows(*connection, query)) {
      // Names are padded CHAR(31): the blanks say nothing.
      std::string compact;
      // A blank is dropped when it ends the row or comes before another blank or a "|". This
      // strips each field's trailing padding and shrinks an inner run of blanks to one: "T1   |A
      // B  " becomes "T1|A B".
      for (size_t i = 0; i < row.size(); ++i)
        if (!(row[i] == ' ' && (i + 1 == row.size() || row[i + 1] == ' ' || row[i + 1] == '|')))
          compact += row[i];
      rows.push_back(compact);
    }
  // Sorting makes the catalog's row order irrelevant; duplicate rows are kept.
  std::sort(rows.begin(), rows.end());
  std::string text;
  for (const auto& row : rows) text += row + "\n";
  return text;
}

std::string ComparableSchema(const std::string& databasePath) {
  // The list starts with one empty part. A blank line opens a new part only when the current one
  // has text, so runs of blank lines make no empty parts in between. A trailing empty part can
  // remain, and it sorts first as a lone "\n".
  std::vector<std::string> parts(1);
  std::stringstream extract(ExtractSchema(databasePath));
  for (std::string line; std::getline(extract, line);) {
    // Dropping a trailing carriage return makes CRLF lines compare equal to LF lines.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Any line containing CREATE DATABASE is dropped, wherever the words appear in it.
    if (line.find("CREATE DATABASE") != std::string::npos) continue;
    if (line.find_first_not_of(" \t") == std::string::npos) {
      if (!parts.back().empty()) parts.emplace_back();
      continue;
    }
    parts.back() += line + "\n";
  }
  std::sort(parts.begin(), parts.end());
  std::string schema;
  // Each part already ends in "\n", so the extra one puts a blank line between parts.
  for (const auto& part : parts) schema += part + "\n";
  return schema;
}

}  // namespace testsupport
