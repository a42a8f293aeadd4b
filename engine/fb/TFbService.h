#pragma once

#include <functional>
#include <string>

namespace Firebird {
class IService;
}

namespace fb {

// The service manager that serves a database, and the database's name there.
struct TServiceAddress {
  // "service_mgr" for a file opened embedded; "host:service_mgr", "host/port:service_mgr" or
  // "inet://host[:port]/service_mgr" for a database a server serves.
  std::string ServiceName;
  // The database as that service manager names it: the path on the server's disk, or the
  // local path for an embedded file.
  std::string DatabasePath;
  bool OnServer = false;
};

// Splits a database name as the client library takes it (TFbConnection) into its service
// manager and its path there. A name that holds no path after its server part keeps an empty
// DatabasePath.
TServiceAddress ServiceAddressOf(const std::string& ADatabaseName);

// One attachment to a Firebird service manager (the client library's IService): the embedded
// engine's own, in this process, for "service_mgr", or a server's. One action runs on it at a
// time: Start..., then Wait until it has ended. Every file name an action takes is one the
// service manager's side sees: a path on the server's disk for a server.
//
// Errors: EFirebirdError with the server's message. Detaches when destroyed; an action still
// running then runs on to its end on its own side (a service cannot be stopped from here).
class TFbService {
 public:
  TFbService(const std::string& AServiceName, const std::string& AUser,
             const std::string& APassword);
  ~TFbService();
  TFbService(const TFbService&) = delete;
  TFbService& operator=(const TFbService&) = delete;

  // gbak's logical backup of ADatabase into AFile (an existing file is overwritten). Without
  // gbak's verbose output, which would cost the backup as much time again on a large catalog.
  void StartBackup(const std::string& ADatabase, const std::string& AFile);
  // gbak's restore of the backup AFile into ADatabase: a new database, refused where a file
  // is; or, with AReplace, one that replaces the database there (refused while it is in use).
  void StartRestore(const std::string& AFile, const std::string& ADatabase, bool AReplace);
  // nbackup's level-0 copy of ADatabase into AFile: the database's pages as they are.
  void StartPhysicalBackup(const std::string& ADatabase, const std::string& AFile);
  // nbackup's restore of the level-0 copy AFile into a new database ADatabase.
  void StartPhysicalRestore(const std::string& AFile, const std::string& ADatabase);

  // Reads the running action's output until the action has ended, each whole line to AOnLine,
  // and calls AOnWaiting after each second without any (either may be empty). The output comes
  // in blocks as large as the service manager sends, one round trip each, and so does each
  // second of silence. Raises EFirebirdError with the action's own message when it failed.
  void Wait(const std::function<void(const std::string& ALine)>& AOnLine,
            const std::function<void()>& AOnWaiting = nullptr);

 private:
  Firebird::IService* FService = nullptr;
};

}  // namespace fb
