#pragma once

#include "TIBDatabase.h"

// The two database connections of a run: IBDatabase1 the master, IBDatabase2 the target.
// Both start closed; releasing the holder closes any connection still open.
class TDataMdIbx {
 public:
  TIBDatabase IBDatabase1;
  TIBDatabase IBDatabase2;
};
