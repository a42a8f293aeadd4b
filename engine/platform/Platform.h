#pragma once

// What differs by platform, one small function each. The Linux versions live in
// PlatformPosix.cpp; a Windows build needs only its own file beside it.

#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// The running executable's folder, ending with the path separator.
std::string ExecutableFolder();

// Firebird's isql under this platform's name ("isql-fb" on Debian, "isql.exe" on Windows).
std::string IsqlProgramName();

bool FileExists(const std::string& path);
// Removes the file when it exists; a missing file is not an error.
void DeleteFileIfExists(const std::string& path);

// The full path of a program found by the system's program search, if any.
std::optional<std::string> FindProgram(const std::string& name);

struct TProcessResult {
  bool Started = false;
  int ExitCode = -1;       // when it ended by itself
  int Signal = 0;          // when a signal ended it
  std::string StartError;  // why it did not start
};

// Runs a program (a path, or a bare name looked up by the program search) with the given
// arguments, standard input from the null device, no window, the caller's environment
// plus `extraEnvironment`, and waits for it to end without a time-out. The program
// inherits no open file of the caller but its standard output and error, and it is ended
// when the caller's process dies.
TProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                          const std::vector<std::pair<std::string, std::string>>& extraEnvironment);

// Creates a new file, readable and writable by the owner only, named `prefix`, a random
// part and `suffix`, in `folder` (which ends with a separator); returns its full name.
// Raises std::runtime_error "Cannot create file ..." when the folder refuses.
std::string CreatePrivateFile(const std::string& folder, const std::string& prefix,
                              const std::string& suffix);

// Creates the new file `path`, readable and writable by the owner only. Raises
// std::runtime_error "Cannot create file ..." when it exists already or cannot be made.
void CreatePrivateFileAt(const std::string& path);

// A date and time as the user's regional settings show them: the short date; then, unless
// the time is midnight, one blank and the long time.
std::string FormatLocalDateTime(std::time_t moment);

// The separators of the user's regional number format. Either may be longer than one
// byte (a UTF-8 character) and the thousands separator may be empty.
struct TNumberFormat {
  std::string DecimalSeparator = ".";
  std::string ThousandSeparator;
};
TNumberFormat UserNumberFormat();

}  // namespace platform
