#pragma once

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
// The connection is borrowed and must be open. Raises fb::EFirebirdError with the server's
// message when a query fails; nothing is returned then.
TCatalog ReadCatalog(fb::TFbConnection& ADatabase);
