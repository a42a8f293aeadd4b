/*
 * Reads functions declared with the legacy flag: their name, module, entry point and return
 * argument, then descriptions, then arguments, each typed by its own columns. byName lets argument
 * rows find their function and byKey serves ReadSources; both point into Udfs and are built once
 * that list is filled.
 */
#include "catalog/CatalogReaders.h"

namespace catalogread {

using fb::TFbStatement;

void ReadUdfs(TReader& AReader, TCatalog& ACatalog) {
  const std::string udfs =
      " from rdb$functions f where coalesce(f.rdb$system_flag, 0) = 0 and f.rdb$package_name is "
      "null and coalesce(f.rdb$legacy_flag, 0) = 1";
  // Module names and entry points are stored without a character set: their bytes as they are.
  AReader.Each("select " + Name("f.rdb$function_name") + " name, " + Name("f.rdb$module_name") +
                   " module_name, " + Name("f.rdb$entrypoint") +
                   " entry_point, coalesce(f.rdb$return_argument, 0) return_argument" + udfs +
                   " order by f.rdb$function_name",
               [&](const TFbStatement& row) {
                 TUdf udf;
                 udf.Name = Text(row, "name");
                 udf.ModuleName = Text(row, "module_name");
                 udf.EntryPoint = Text(row, "entry_point");
                 udf.ReturnArgument = Int(row, "return_argument");
                 ACatalog.Udfs.push_back(std::move(udf));
               });
  std::map<std::string, TUdf*> byName, byKey;
  for (auto& udf : ACatalog.Udfs) {
    byName[udf.Name] = &udf;
    byKey[Key({udf.Name})] = &udf;
  }
  AReader.ReadSources<TUdf>(byKey, Name("f.rdb$function_name"), 1, udfs,
                            {{"f.rdb$description", kShortSource, &TUdf::Description}});
  // A UDF's arguments carry their types themselves.
  AReader.Each(
      "select " + Name("a.rdb$function_name") +
          " name, a.rdb$argument_position arg_position, coalesce(a.rdb$mechanism, 0) mechanism, " +
          FieldTypeColumns("a") +
          " from rdb$function_arguments a join rdb$functions f on f.rdb$function_name = "
          "a.rdb$function_name and f.rdb$package_name is null where a.rdb$package_name is null and "
          "coalesce(f.rdb$legacy_flag, 0) = 1 order by a.rdb$function_name, "
          "a.rdb$argument_position",
      [&](const TFbStatement& row) {
        // Argument rows are not filtered by system flag in SQL; those of functions not read are
        // dropped here.
        auto udf = byName.find(Text(row, "name"));
        if (udf == byName.end()) return;
        TUdfArgument argument;
        argument.Position = Int(row, "arg_position");
        argument.Mechanism = Int(row, "mechanism");
        // The type comes straight from FieldTypeColumns("a") with no domain involved; collation,
        // segment length and dimensions keep their defaults.
        argument.Type = ReadFieldType(row);
        udf->second->Arguments.push_back(argument);
      });
}

}  // namespace catalogread
