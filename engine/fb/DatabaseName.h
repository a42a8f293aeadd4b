#pragma once

#include <string>

namespace fb {

// True when a Firebird database name goes to a server ("host:path", "host/port:path",
// "inet://...", "\\host\path"); false for a file opened embedded, drive letters included.
bool IsServerDatabaseName(const std::string& ADatabaseName);

// True when two database names certainly name the same database: the same text, or the same
// file once a local server prefix ("localhost:", "127.0.0.1:", with or without a port) is
// set aside and both paths are resolved.
bool SameDatabase(const std::string& AFirst, const std::string& ASecond);

}  // namespace fb
