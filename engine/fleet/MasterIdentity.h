#pragma once

#include <string>

class TCatalog;
class TReferenceData;
class TStrings;

// What a fleet run takes from its master, as a SHA-256 digest in hexadecimal: every field of
// the catalog model and, when AData is given, the rows read for each entry of ATables (or the
// error reading it raised). Two reads of an unchanged master give the same digest; any change
// that an update would carry to a target gives another.
std::string MasterIdentity(const TCatalog& ACatalog, const TReferenceData* AData,
                           const TStrings& ATables);
