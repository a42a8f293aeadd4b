#pragma once

#include <string>

#include "apply/IsqlLogin.h"

namespace fb {
class TFbConnection;
}

// Opens AConnection to ADatabase with ALogin, UTF-8 both ways. Raises EFirebirdError.
void OpenWithLogin(fb::TFbConnection& AConnection, const std::string& ADatabase,
                   const TIsqlLogin& ALogin);

// Opens the database once and closes it again. After a service's action on a file opened
// embedded, this is also the point from which the service's own attachment has let the file go
// (only then may isql, another process, open it, or this process end). Raises EFirebirdError.
void OpenOnce(const std::string& ADatabase, const TIsqlLogin& ALogin);
