#include "catalog/TCatalogReader.h"

#include <iterator>

#include "catalog/CatalogReaders.h"

TCatalog ReadCatalog(fb::TFbConnection& ADatabase, const TCatalogReadStep& AOnStep) {
  using namespace catalogread;
  using TReadKind = void (*)(TReader&, TCatalog&);
  // In this order: a kind may look up what an earlier one read.
  static constexpr TReadKind kKinds[] = {
      ReadDatabase,   ReadRoles,   ReadRelations, ReadGenerators,
      ReadExceptions, ReadProcedures, ReadFunctions, ReadUdfs,
      ReadPackages,   ReadTriggers, ReadIndicesAndConstraints, ReadDependencies,
      ReadGrants};
  constexpr int kCount = static_cast<int>(std::size(kKinds));
  TCatalog catalog;
  TReader reader(ADatabase);
  for (int i = 0; i < kCount; ++i) {
    kKinds[i](reader, catalog);
    // Stopped: the snapshot is rolled back with the reader, and the caller drops the model.
    if (AOnStep && !AOnStep(i + 1, kCount)) return catalog;
  }
  reader.Finish();
  catalog.Index();
  return catalog;
}
