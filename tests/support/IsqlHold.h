#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "TempDatabase.h"
#include "platform/Platform.h"

namespace testsupport {

// A stand-in "isql-fb", for a program that finds it first on its search path (its Folder put
// first on PATH), that marks that the isql batch has started and waits for one line on a named
// pipe before it runs the real isql: a test acts while a batch is surely running.
class TIsqlHold {
 public:
  explicit TIsqlHold(const TTempFolder& AFolder)
      : FFolder(AFolder.Path() + "bin/"),
        FPipe(AFolder.Path() + "go"),
        FMarker(AFolder.Path() + "started") {
    mkdir(FFolder.c_str(), 0700);
    mkfifo(FPipe.c_str(), 0600);
    FDescriptor = open(FPipe.c_str(), O_RDWR);
    const std::string isql = platform::FindProgram("isql-fb").value_or("/usr/bin/isql-fb");
    std::ofstream(FFolder + "isql-fb") << "#!/bin/sh\n: > '" << FMarker << "'\nread go < '" << FPipe
                                       << "'\nexec '" << isql << "' \"$@\"\n";
    chmod((FFolder + "isql-fb").c_str(), 0700);
  }
  ~TIsqlHold() {
    Release();
    close(FDescriptor);
  }
  TIsqlHold(const TIsqlHold&) = delete;
  TIsqlHold& operator=(const TIsqlHold&) = delete;

  const std::string& Folder() const { return FFolder; }
  bool Started() const { return platform::FileExists(FMarker); }
  // Lets the waiting isql (and any later one) run.
  void Release() {
    if (!FReleased && write(FDescriptor, "go\n", 3) == 3) FReleased = true;
  }

 private:
  std::string FFolder, FPipe, FMarker;
  int FDescriptor = -1;
  bool FReleased = false;
};

}  // namespace testsupport
