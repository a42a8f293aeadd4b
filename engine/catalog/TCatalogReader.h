#pragma once

#include <functional>

#include "catalog/TCatalog.h"

namespace fb {
class TFbConnection;
}

// Reads a database's whole catalog into a model, in one read-only snapshot transaction and a
// fixed number of statements whatever the number of objects: one query per kind of object,
// with the sources brought inline in the rows (text BLOBs cast to VARCHAR); only the rare
// source longer than the inline width costs one more query of its kind, fetched as BLOB.
// The user's objects only: system relations, procedures and the like are left out.
//
// After each kind of object read: how many kinds are read (ADone) of how many (ATotal).
// Returning false stops the read there.
using TCatalogReadStep = std::function<bool(int ADone, int ATotal)>;

// The connection is borrowed and must be open. Raises fb::EFirebirdError with the server's
// message when a query fails; nothing is returned then. AOnStep, when set, is called after
// each kind of object; when it returns false the read ends at once and what comes back is
// incomplete, for the caller to drop.
TCatalog ReadCatalog(fb::TFbConnection& ADatabase, const TCatalogReadStep& AOnStep = {});
