#pragma once

#include <string>

// Why the system refused a file operation, in the words the download rows use (Portuguese,
// lower case, no full stop): "permissão negada" for EACCES. An error without words of its own
// is named by the system's text and number.
std::string SystemErrorText(int AErrno);
