#pragma once

#include "catalog/TCatalog.h"

// How a target's type stands to the master's: the same, one the server can widen into the
// master's without losing a value, or a change the update refuses (a narrowing, another kind
// of type, another character set).
enum class TTypeChange { Same, Widening, Refused };

TTypeChange CompareTypes(const TCatalog& AMaster, const TFieldType& AMasterType,
                         const TCatalog& ATarget, const TFieldType& ATargetType);
