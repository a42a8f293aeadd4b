#include "catalog/TCatalogReader.h"

#include "catalog/CatalogReaders.h"

TCatalog ReadCatalog(fb::TFbConnection& ADatabase) {
  using namespace catalogread;
  TCatalog catalog;
  TReader reader(ADatabase);
  ReadDatabase(reader, catalog);
  ReadRoles(reader, catalog);
  ReadRelations(reader, catalog);
  ReadGenerators(reader, catalog);
  ReadExceptions(reader, catalog);
  ReadProcedures(reader, catalog);
  ReadFunctions(reader, catalog);
  ReadUdfs(reader, catalog);
  ReadPackages(reader, catalog);
  ReadTriggers(reader, catalog);
  ReadIndicesAndConstraints(reader, catalog);
  ReadDependencies(reader, catalog);
  ReadGrants(reader, catalog);
  reader.Finish();
  catalog.Index();
  return catalog;
}
