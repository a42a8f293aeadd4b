#pragma once

// What differs by platform, one small function each. The Linux versions live in
// PlatformPosix.cpp; a Windows build needs only its own file beside it.

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

// The running executable's full path; empty when the system does not say.
std::string ExecutablePath();
// The running executable's folder, ending with the path separator.
std::string ExecutableFolder();

// Firebird's isql under this platform's name ("isql-fb" on Debian, "isql.exe" on Windows).
std::string IsqlProgramName();

bool FileExists(const std::string& path);
// Removes the file when it exists; a missing file is not an error.
void DeleteFileIfExists(const std::string& path);

// The name the operating system knows the user running this process by.
std::string UserName();
// The group that owns a file or folder; empty when it cannot be looked at.
std::string OwningGroup(const std::string& path);
// The folder the embedded Firebird engine keeps its lock files in.
std::string FirebirdLockFolder();

// True when this process may create files in the folder.
bool FolderWritable(const std::string& folder);
// Makes the folder and its missing parents, each readable by the owner only; folders that
// exist stay as they are. A folder that cannot be made is left to the first file written there
// to report.
void MakePrivateFolders(const std::string& folder);

// The full path of a program found by the system's program search, if any.
std::optional<std::string> FindProgram(const std::string& name);

struct TProcessResult {
  bool Started = false;
  int ExitCode = -1;       // when it ended by itself
  int Signal = 0;          // when a signal ended it
  std::string StartError;  // why it did not start
};

using TEnvironment = std::vector<std::pair<std::string, std::string>>;

// A program started by the caller (a path, or a bare name looked up by the program search)
// with the given arguments, standard input from the null device, no window, and only the part
// of the caller's environment such a program needs (the program search, locale, time zone,
// home and temporary folders, Firebird's own settings) plus `extraEnvironment`: nothing else
// of the caller's, its secrets least of all, travels. The program inherits no open file of the
// caller but its standard output and error (or, quiet, neither), and it is ended when the
// caller's process dies. Destroying the object while the program runs kills it and reaps it.
class TChildProcess {
 public:
  TChildProcess(const std::string& program, const std::vector<std::string>& arguments,
                const TEnvironment& extraEnvironment, bool quiet = false);
  ~TChildProcess();
  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;

  bool Started() const { return FResult.Started; }
  // True once the program has ended; never waits.
  bool Ended();
  // Waits for the program to end, without a time-out.
  const TProcessResult& Wait();
  const TProcessResult& Result() const { return FResult; }

 private:
  void Reaped(int status);

  int FPid = -1;
  bool FEnded = false;
  TProcessResult FResult;
};

// Runs a program as TChildProcess does and waits for it to end, without a time-out.
TProcessResult RunProcess(const std::string& program, const std::vector<std::string>& arguments,
                          const TEnvironment& extraEnvironment);

// Creates a named pipe at `path`, readable and writable by the owner only: a child opens it
// as it would a file. Raises std::runtime_error "Cannot create file ..." when refused.
void CreatePipeFile(const std::string& path);

// The caller's side of a conversation with a child through two named pipes: the child reads
// its input from the first as a file, and writes its output into the second. Reading and
// writing never wait for each other, so neither side can hold the other up. While the object
// lives it holds an advisory lock on both pipes: the mark of a run that is still going on.
class TPipeConversation {
 public:
  TPipeConversation(const std::string& inputPipe, const std::string& outputPipe);
  ~TPipeConversation();
  TPipeConversation(const TPipeConversation&) = delete;
  TPipeConversation& operator=(const TPipeConversation&) = delete;

  // Queues text for the child's input.
  void Send(const std::string& text);
  // Writes what the child takes of the queued input and returns what it wrote meanwhile,
  // waiting up to `milliseconds` for anything to happen.
  std::string Exchange(int milliseconds);
  // The child reads the end of its input once it has taken what is queued.
  void CloseInput();

 private:
  int FInput = -1;
  int FOutput = -1;
  bool FClosing = false;
  std::string FPending;
};

// Removes the files of `folder` whose names start with `prefix` and end with one of `suffixes`,
// that were last changed more than `minimumAgeSeconds` ago and that no running process holds
// locked (TPipeConversation): what an earlier run killed on the way left behind. Returns how
// many it removed.
int RemoveStaleFiles(const std::string& folder, const std::string& prefix,
                     const std::vector<std::string>& suffixes, long minimumAgeSeconds);

// Creates a new file, readable and writable by the owner only, named `prefix`, a random
// part and `suffix`, in `folder` (which ends with a separator); returns its full name.
// Raises std::runtime_error "Cannot create file ..." when the folder refuses.
std::string CreatePrivateFile(const std::string& folder, const std::string& prefix,
                              const std::string& suffix);

// A file for the program's scratch data in `folder` (ending with a separator) that no other
// process can open and that is gone with the object, or with the process: made readable by the
// owner only and taken out of the folder at once. Once written, any number of threads may read
// it at once.
class TScratchFile {
 public:
  // Raises std::runtime_error "Cannot create file ..." when the folder refuses.
  explicit TScratchFile(const std::string& folder);
  ~TScratchFile();
  TScratchFile(const TScratchFile&) = delete;
  TScratchFile& operator=(const TScratchFile&) = delete;

  // Adds bytes at the end; raises std::runtime_error when the disk refuses them (full).
  void Append(const void* data, size_t size);
  // Reads `size` bytes from `offset`; raises std::runtime_error when they cannot be read.
  void ReadAt(std::uint64_t offset, void* data, size_t size) const;
  std::uint64_t Size() const { return FSize; }

 private:
  int FFile = -1;
  std::uint64_t FSize = 0;
};

// Replaces the file `path` with `bytes` at once: they are written into a new file of a name of
// its own in the same folder (made exclusively, never through a link someone planted), which
// then takes the file's name and keeps its permissions. Raises std::runtime_error when the
// folder or the disk refuses; the file is then as it was.
void ReplaceFile(const std::string& path, const std::string& bytes);

// Creates a new, empty file, readable and writable by the owner only; false when a file of
// that name is already there (nothing is changed then). Raises std::runtime_error with the
// system's reason when the folder refuses.
bool CreateNewFile(const std::string& path);
// Adds `bytes` at the end of the file (made, owner only, when missing) in one write, so that
// lines several writers add at once never mix. Raises std::runtime_error when refused.
void AppendToFile(const std::string& path, const std::string& bytes);
// Gives the file `path` the name `newPath` in one step, never replacing a file of that name.
// Raises std::runtime_error with the system's reason when refused.
void RenameNoReplace(const std::string& path, const std::string& newPath);
// Gives the file `path` the owner, group and permissions of the file `model`, as far as this
// process may; false when it may not (the permissions are still tried).
bool CopyOwnerAndMode(const std::string& model, const std::string& path);

// The disk that holds an open file: its size, and the bytes still free for ordinary users.
struct TDiskSpace {
  int64_t Size = 0;
  int64_t Free = 0;
};
// Nothing when the disk does not say.
std::optional<TDiskSpace> DiskSpaceOf(std::FILE* file);

// A date and time as the user's regional settings show them: the short date; then, unless
// the time is midnight, one blank and the long time.
std::string FormatLocalDateTime(std::time_t moment);

// A local date and time in ISO 8601, the same in every locale: "2026-12-13T14:05:09-03:00".
std::string FormatIsoDateTime(std::time_t moment);

// The separators of the user's regional number format. Either may be longer than one
// byte (a UTF-8 character) and the thousands separator may be empty.
struct TNumberFormat {
  std::string DecimalSeparator = ".";
  std::string ThousandSeparator;
};
TNumberFormat UserNumberFormat();

}  // namespace platform
