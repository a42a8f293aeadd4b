#pragma once

#include "TFbConnection.h"

// A connection as the data module holds it: the Firebird connection, plus whether opening
// it asks the operator for the login first (on when the configured user or password is
// empty). The update service decides and asks; the connection itself never shows anything.
class TIBDatabase : public fb::TFbConnection {
 public:
  bool LoginPrompt = false;
};
