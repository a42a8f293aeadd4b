#pragma once

#include <string>
#include <vector>

#include "catalog/TCatalog.h"

namespace testsupport {

// Types as the catalog describes them.
TFieldType IntegerType();
TFieldType VarcharType(int ALength, int ACharSetId = 0);
TFieldType TypeCode(int ACode);

// Builds catalog models in memory, for comparison tests that need no database. Every column
// and parameter gets an implicit domain of its own (RDB$n), as the server would make.
class TCatalogBuilder {
 public:
  TCatalogBuilder& Table(const std::string& AName);
  TCatalogBuilder& View(const std::string& AName, const std::string& ASource);
  // A column of the last table or view.
  TCatalogBuilder& Column(const std::string& AName, TFieldType AType, bool ANotNull = false,
                          const std::string& ADefault = "");
  TCatalogBuilder& Generator(const std::string& AName);
  TCatalogBuilder& Procedure(const std::string& AName, const std::string& ASource);
  // A parameter of the last procedure: kind 0 input, 1 output.
  TCatalogBuilder& Parameter(const std::string& AName, int AKind, TFieldType AType);
  TCatalogBuilder& Trigger(const std::string& AName, const std::string& ARelation,
                           std::int64_t AType, const std::string& ASource, int ASequence = 0,
                           bool AInactive = false);
  TCatalogBuilder& Index(const std::string& AName, const std::string& ARelation,
                         const std::vector<std::string>& ASegments, bool AUnique = false);
  TCatalogBuilder& Key(const std::string& AName, const std::string& ARelation,
                       const std::string& AType, const std::vector<std::string>& AColumns,
                       const std::string& AReferenced = "",
                       const std::vector<std::string>& AReferencedColumns = {});
  // The model, indexed for lookups.
  TCatalog Build();

 private:
  std::string NewDomain(TFieldType AType);

  TCatalog FCatalog;
  TRelation* FLastRelation = nullptr;
  int FDomains = 0;
};

}  // namespace testsupport
