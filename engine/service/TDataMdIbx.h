#pragma once

#include "TFbConnection.h"

// The two database connections of a run: IBDatabase1 the master, IBDatabase2 the target.
// Both start closed; releasing the holder closes any connection still open.
class TDataMdIbx {
 public:
  fb::TFbConnection IBDatabase1;
  fb::TFbConnection IBDatabase2;
};
