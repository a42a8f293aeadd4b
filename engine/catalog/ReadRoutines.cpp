/*
 * Reads generators, exceptions, standalone procedures and functions, packages with their routines,
 * and triggers into the catalog. ReadRoutines runs one select ordered by name and hands each row
 * to a callback for the kind's own fields. It then reads the listed sources, plus the description,
 * through ReadSources keyed by name. ReadParameters attaches parameter or argument rows to their
 * owner's list through a map built from routines already read, so routines must be read before
 * their parameters. Packaged routines are gathered per kind in a local list, completed, and moved
 * into their packages last.
 */
#include "catalog/CatalogReaders.h"

namespace catalogread {

using fb::TFbStatement;

namespace {

// The parameters of procedures or the arguments of functions, one query for all of them:
// `ANumber` and `AKind` are the columns of their number and kind, `AMechanism` the column
// that tells TYPE OF, `AFromWhere` selects them (with the alias `APrefix`), `AOwners` finds the
// list a row's owner keeps.
void ReadParameters(TReader& AReader, const std::string& APrefix, const std::string& AOwnerColumn,
                    const std::string& ANameColumn, const std::string& ANumber,
                    const std::string& AKind, const std::string& AMechanism,
                    const std::string& AFromWhere, const std::string& AOrder,
                    const std::map<std::string, std::vector<TParameter>*>& AOwners) {
  // Each column gets a fixed result name (owner_name, parameter_name, ...) so one callback serves
  // procedure parameters, function arguments and packaged ones; the mechanism is coalesced to 0
  // and only 1 marks TYPE OF.
  AReader.Each("select " + Name(AOwnerColumn) + " owner_name, " + Name(ANameColumn) +
                   " parameter_name, " + ANumber + " parameter_number, " + AKind +
                   " parameter_type, " + Name(APrefix + "rdb$field_source") +
                   " field_source, coalesce(" + APrefix + "rdb$null_flag, 0) null_flag, " +
                   APrefix + "rdb$collation_id collation_id, coalesce(" + AMechanism +
                   ", 0) mechanism, " + Name(APrefix + "rdb$relation_name") + " relation_name, " +
                   Name(APrefix + "rdb$field_name") + " field_name" + AFromWhere + " order by " +
                   AOrder,
               [&](const TFbStatement& row) {
                 auto owner = AOwners.find(Text(row, "owner_name"));
                 // Rows whose owner is not in AOwners, such as those of routines the caller did
                 // not read, are skipped.
                 if (owner == AOwners.end()) return;
                 TParameter parameter;
                 parameter.Name = Text(row, "parameter_name");
                 parameter.Number = Int(row, "parameter_number");
                 parameter.Kind = Int(row, "parameter_type");
                 parameter.Domain = Text(row, "field_source");
                 parameter.NotNull = Int(row, "null_flag") == 1;
                 parameter.CollationId = IntOrNone(row, "collation_id");
                 parameter.TypeOf = Int(row, "mechanism") == 1;
                 parameter.TypeOfRelation = Text(row, "relation_name");
                 parameter.TypeOfField = Text(row, "field_name");
                 owner->second->push_back(std::move(parameter));
               });
  // The lists are complete only after the query above, so pointers into them are taken now; the
  // key joins owner and parameter name, the same two columns passed to ReadSources with count 2.
  std::map<std::string, TParameter*> byKey;
  for (const auto& [owner, list] : AOwners)
    for (auto& parameter : *list) byKey[Key({owner, parameter.Name})] = &parameter;
  AReader.ReadSources<TParameter>(
      byKey, Name(AOwnerColumn) + ", " + Name(ANameColumn), 2, AFromWhere,
      {{APrefix + "rdb$default_source", kShortSource, &TParameter::DefaultSource},
       {APrefix + "rdb$description", kShortSource, &TParameter::Description}});
}

// Routines and the like, each with its source columns and description: `AExtra` are further
// columns the row callback reads.
template <class T>
void ReadRoutines(TReader& AReader, std::vector<T>& AList, const std::string& ANameColumn,
                  const std::string& AExtra, const std::string& AFromWhere,
                  const std::vector<TSource<T>>& ASources,
                  const std::function<void(const TFbStatement&, T&)>& AOnRow) {
  // Rows arrive ordered by the stored name column.
  AReader.Each(
      "select " + Name(ANameColumn) + " name" + AExtra + AFromWhere + " order by " + ANameColumn,
      [&](const TFbStatement& row) {
        T routine;
        routine.Name = Text(row, "name");
        AOnRow(row, routine);
        AList.push_back(std::move(routine));
      });
  std::map<std::string, T*> byKey;
  // byKey is built once AList stops growing; T must have the Name and Description members used
  // here.
  for (auto& routine : AList) byKey[Key({routine.Name})] = &routine;
  // ASources is a const reference, so it is copied to add the description entry every kind shares.
  std::vector<TSource<T>> sources = ASources;
  sources.push_back({"rdb$description", kShortSource, &T::Description});
  AReader.ReadSources<T>(byKey, Name(ANameColumn), 1, AFromWhere, sources);
}

// The columns ReadExternalBody reads, in rdb$procedures, rdb$functions and rdb$triggers alike.
constexpr const char* kExternalColumns =
    ", trim(trailing from rdb$engine_name) engine_name, trim(trailing from rdb$entrypoint) "
    "entry_point";

// Engine name and entry point come already trimmed by the SQL of kExternalColumns; an empty engine
// name makes IsExternal false.
TExternalBody ReadExternalBody(const TFbStatement& ARow) {
  return {Text(ARow, "engine_name"), Text(ARow, "entry_point")};
}

}  // namespace

void ReadGenerators(TReader& AReader, TCatalog& ACatalog) {
  // No sources beyond the description; a NULL increment reads as 1 and a NULL initial value as 0.
  ReadRoutines<TGenerator>(AReader, ACatalog.Generators, "rdb$generator_name",
                           ", coalesce(rdb$initial_value, 0) initial_value, "
                           "coalesce(rdb$generator_increment, 1) generator_increment",
                           " from rdb$generators where coalesce(rdb$system_flag, 0) = 0", {},
                           [](const TFbStatement& row, TGenerator& generator) {
                             generator.InitialValue = row.FieldByName("initial_value").AsInteger();
                             generator.Increment =
                                 row.FieldByName("generator_increment").AsInteger();
                           });
}

void ReadExceptions(TReader& AReader, TCatalog& ACatalog) {
  // Only the description is read as a source; a NULL exception number reads as 0.
  ReadRoutines<TException>(
      AReader, ACatalog.Exceptions, "rdb$exception_name",
      ", coalesce(rdb$exception_number, 0) exception_number, rdb$message message",
      " from rdb$exceptions where coalesce(rdb$system_flag, 0) = 0", {},
      [](const TFbStatement& row, TException& exception) {
        exception.Number = Int(row, "exception_number");
        exception.Message = Text(row, "message");
      });
}

void ReadProcedures(TReader& AReader, TCatalog& ACatalog) {
  // Only standalone procedures are read here, those with a NULL package name; packaged ones come
  // through ReadPackages.
  ReadRoutines<TProcedure>(
      AReader, ACatalog.Procedures, "rdb$procedure_name",
      ", coalesce(rdb$procedure_type, 0) procedure_type" + std::string(kExternalColumns),
      " from rdb$procedures where coalesce(rdb$system_flag, 0) = 0 and rdb$package_name is null",
      {{"rdb$procedure_source", kLongSource, &TProcedure::Source}},
      [](const TFbStatement& row, TProcedure& procedure) {
        procedure.ProcedureType = Int(row, "procedure_type");
        procedure.External = ReadExternalBody(row);
      });
  // Owners map each procedure name to its parameter list, taken once the list is complete; the
  // order puts inputs before outputs, each by number.
  std::map<std::string, std::vector<TParameter>*> owners;
  for (auto& procedure : ACatalog.Procedures) owners[procedure.Name] = &procedure.Parameters;
  ReadParameters(AReader, "pp.", "pp.rdb$procedure_name", "pp.rdb$parameter_name",
                 "pp.rdb$parameter_number", "pp.rdb$parameter_type", "pp.rdb$parameter_mechanism",
                 " from rdb$procedure_parameters pp join rdb$procedures p on p.rdb$procedure_name "
                 "= pp.rdb$procedure_name and p.rdb$package_name is null where pp.rdb$package_name "
                 "is null and coalesce(p.rdb$system_flag, 0) = 0",
                 "pp.rdb$procedure_name, pp.rdb$parameter_type, pp.rdb$parameter_number", owners);
}

void ReadFunctions(TReader& AReader, TCatalog& ACatalog) {
  // Legacy-flagged functions are left out here and read by ReadUdfs; the deterministic flag counts
  // only when exactly 1.
  ReadRoutines<TFunction>(AReader, ACatalog.Functions, "rdb$function_name",
                          ", coalesce(rdb$deterministic_flag, 0) deterministic_flag, "
                          "coalesce(rdb$return_argument, 0) return_argument" +
                              std::string(kExternalColumns),
                          " from rdb$functions where coalesce(rdb$system_flag, 0) = 0 and "
                          "rdb$package_name is null and coalesce(rdb$legacy_flag, 0) = 0",
                          {{"rdb$function_source", kLongSource, &TFunction::Source}},
                          [](const TFbStatement& row, TFunction& function) {
                            function.Deterministic = Int(row, "deterministic_flag") == 1;
                            function.ReturnArgument = Int(row, "return_argument");
                            function.External = ReadExternalBody(row);
                          });
  std::map<std::string, std::vector<TParameter>*> owners;
  for (auto& function : ACatalog.Functions) owners[function.Name] = &function.Arguments;
  // Arguments have no kind column, so the literal 0 is passed and every argument gets Kind 0; they
  // are ordered by position.
  ReadParameters(
      AReader, "fa.", "fa.rdb$function_name", "fa.rdb$argument_name", "fa.rdb$argument_position",
      "0", "fa.rdb$argument_mechanism",
      " from rdb$function_arguments fa join rdb$functions f on f.rdb$function_name = "
      "fa.rdb$function_name and f.rdb$package_name is null where fa.rdb$package_name is null and "
      "coalesce(f.rdb$system_flag, 0) = 0 and coalesce(f.rdb$legacy_flag, 0) = 0",
      "fa.rdb$function_name, fa.rdb$argument_position", owners);
}

void ReadPackages(TReader& AReader, TCatalog& ACatalog) {
  // Packages read no extra columns, so the callback does nothing; only the two sources and the
  // description are read.
  ReadRoutines<TPackage>(AReader, ACatalog.Packages, "rdb$package_name", "",
                         " from rdb$packages where coalesce(rdb$system_flag, 0) = 0",
                         {{"rdb$package_header_source", kLongSource, &TPackage::HeaderSource},
                          {"rdb$package_body_source", kLongSource, &TPackage::BodySource}},
                         [](const TFbStatement&, TPackage&) {});
  // The routines each package declares, named "<package>.<routine>" while they are read.
  std::map<std::string, TPackage*> packages;
  for (auto& package : ACatalog.Packages) packages[package.Name] = &package;
  // One entry per packaged kind: the number is both TPackagedRoutine::Kind and the switch for the
  // parameter columns below. ParameterOrder is prefixed with "x." where it is used, so its own
  // embedded "x." covers the second column: for procedures it becomes "x.rdb$parameter_type,
  // x.rdb$parameter_number".
  const struct {
    int Kind;
    const char* Table;
    const char* NameColumn;
    const char* ParameterTable;
    const char* ParameterName;
    const char* ParameterOrder;
  } kinds[] = {{5, "rdb$procedures", "rdb$procedure_name", "rdb$procedure_parameters",
                "rdb$parameter_name", "rdb$parameter_type, x.rdb$parameter_number"},
               {15, "rdb$functions", "rdb$function_name", "rdb$function_arguments",
                "rdb$argument_name", "rdb$argument_position"}};
  for (const auto& kind : kinds) {
    // Builds "<package>.<routine>" in SQL with trailing blanks trimmed, the same string as
    // owners[i] + "." + Name in C++, so keys made either way match.
    const std::string qualified =
        "trim(trailing from r.rdb$package_name) || '.' || trim(trailing from r." +
        std::string(kind.NameColumn) + ")";
    std::vector<TPackagedRoutine> routines;
    std::vector<std::string> owners;
    AReader.Each("select " + Name("r.rdb$package_name") + " package_name, " +
                     Name("r." + std::string(kind.NameColumn)) +
                     " name, coalesce(r.rdb$private_flag, 0) private_flag from " + kind.Table +
                     " r where r.rdb$package_name is not null and coalesce(r.rdb$system_flag, 0) = "
                     "0 order by r.rdb$package_name, r." +
                     kind.NameColumn,
                 [&](const TFbStatement& row) {
                   // Rows of packages not read are skipped before either push, keeping routines
                   // and owners equal in length and index for index.
                   if (!packages.count(Text(row, "package_name"))) return;
                   TPackagedRoutine routine;
                   routine.Kind = kind.Kind;
                   routine.Name = Text(row, "name");
                   routine.Private = Int(row, "private_flag") != 0;
                   routines.push_back(std::move(routine));
                   owners.push_back(Text(row, "package_name"));
                 });
    std::map<std::string, TPackagedRoutine*> byKey;
    std::map<std::string, std::vector<TParameter>*> parameters;
    // Pointers into routines are taken only after the query has finished, and the vector is not
    // resized again before the final moves.
    for (size_t i = 0; i < routines.size(); ++i) {
      byKey[Key({owners[i] + "." + routines[i].Name})] = &routines[i];
      parameters[owners[i] + "." + routines[i].Name] = &routines[i].Parameters;
    }
    AReader.ReadSources<TPackagedRoutine>(
        byKey, qualified, 1,
        std::string(" from ") + kind.Table + " r where r.rdb$package_name is not null",
        {{"r.rdb$description", kShortSource, &TPackagedRoutine::Description}});
    // Kind 5 reads the procedure columns; kind 15 reads the argument columns with Kind 0, as
    // ReadFunctions does. The join matches on package name as well as routine name, as the
    // qualified key does.
    ReadParameters(
        AReader, "x.", qualified, "x." + std::string(kind.ParameterName),
        kind.Kind == 5 ? "x.rdb$parameter_number" : "x.rdb$argument_position",
        kind.Kind == 5 ? "x.rdb$parameter_type" : "0",
        kind.Kind == 5 ? "x.rdb$parameter_mechanism" : "x.rdb$argument_mechanism",
        std::string(" from ") + kind.ParameterTable + " x join " + kind.Table + " r on r." +
            kind.NameColumn + " = x." + kind.NameColumn +
            " and r.rdb$package_name = x.rdb$package_name where x.rdb$package_name is not null",
        "x.rdb$package_name, x." + std::string(kind.NameColumn) + ", x." + kind.ParameterOrder,
        parameters);
    // The moves come last because byKey and parameters point into routines; packages[owners[i]]
    // always finds an entry since only rows of known packages were kept. Procedures are moved
    // before functions.
    for (size_t i = 0; i < routines.size(); ++i)
      packages[owners[i]]->Routines.push_back(std::move(routines[i]));
  }
}

void ReadTriggers(TReader& AReader, TCatalog& ACatalog) {
  // The triggers behind CHECK constraints are the constraints' own: they are not the user's.
  ReadRoutines<TTrigger>(
      AReader, ACatalog.Triggers, "rdb$trigger_name",
      ", " + Name("rdb$relation_name") +
          " relation_name, coalesce(rdb$trigger_type, 0) trigger_type, "
          "coalesce(rdb$trigger_sequence, 0) trigger_sequence, coalesce(rdb$trigger_inactive, 0) "
          "trigger_inactive" +
          std::string(kExternalColumns),
      " from rdb$triggers t where coalesce(t.rdb$system_flag, 0) = 0 and not exists (select 1 from "
      "rdb$check_constraints cc where cc.rdb$trigger_name = t.rdb$trigger_name)",
      {{"rdb$trigger_source", kLongSource, &TTrigger::Source}},
      [](const TFbStatement& row, TTrigger& trigger) {
        trigger.Relation = Text(row, "relation_name");
        // The trigger type goes through AsInteger into a 64-bit field while the other numbers go
        // through Int; the inactive flag counts only when exactly 1.
        trigger.Type = row.FieldByName("trigger_type").AsInteger();
        trigger.Sequence = Int(row, "trigger_sequence");
        trigger.Inactive = Int(row, "trigger_inactive") == 1;
        trigger.External = ReadExternalBody(row);
      });
}

}  // namespace catalogread
