#pragma once

#include <cstdint>
#include <string>

// A file of the report folder, open for writing (and, the journal, for reading). Writes go
// straight to the file, unbuffered, so that a run killed part way leaves what it wrote.
// Closed by its destructor.
class TReportFile {
 public:
  TReportFile(int AFd, std::string APath) : FFd(AFd), FPath(std::move(APath)) {}
  ~TReportFile();
  TReportFile(TReportFile&& AOther) noexcept;
  TReportFile& operator=(TReportFile&&) = delete;
  TReportFile(const TReportFile&) = delete;
  TReportFile& operator=(const TReportFile&) = delete;

  const std::string& Path() const { return FPath; }
  // Writes all of the bytes in one call where the system allows (a journal line lands whole).
  // Raises EUpdaterError with the reason when the disk refuses.
  void Write(const std::string& ABytes);
  // Puts what was written on the disk. Raises EUpdaterError when refused.
  void Sync();
  // The whole file from its start; empty when it cannot be read.
  std::string ReadAll() const;

 private:
  int FFd;
  std::string FPath;
};

// The report folder of a fleet run, held open for the run, so that every report file lands in
// the folder that was checked even if its path changes meanwhile. Nothing is ever written
// through a link found in it: each file is made anew under a temporary name of its own,
// exclusively, and then takes its name, replacing whatever held it (a link is replaced, never
// followed).
//
// Names are file names in the folder, without a separator. Every operation may be called from
// several threads at once.
class TReportFolder {
 public:
  // Opens the folder; with ACreate, makes it first (its missing parents too) when it is
  // missing. Raises EUpdaterError when it cannot be made or opened, when it is a symbolic link
  // or no folder, and when it belongs to another user than the one running the program (who
  // could have planted links in it, or swap its files between the run's writes).
  TReportFolder(const std::string& APath, bool ACreate);
  ~TReportFolder();
  TReportFolder(const TReportFolder&) = delete;
  TReportFolder& operator=(const TReportFolder&) = delete;

  // The path as given, ending with a separator.
  const std::string& Path() const { return FPath; }

  // A new, empty file under the name, open for writing. Raises EUpdaterError when refused.
  TReportFile Create(const std::string& AName) const;
  // The name with exactly these bytes, put in place at once: a reader sees the old file or the
  // whole new one. Raises EUpdaterError when refused; the old file then stays.
  void Replace(const std::string& AName, const std::string& ABytes) const;
  // Opens a file to read and append to, made when missing. Refuses (EUpdaterError) a name that
  // is a symbolic link, no regular file, a file with another name elsewhere (a hard link) or a
  // file of another user. AExisted tells whether it was there before.
  TReportFile OpenForAppend(const std::string& AName, bool& AExisted) const;

  // True when the name holds something, a link included.
  bool Holds(const std::string& AName) const;
  // True when the name is a regular file of the folder (a link is not).
  bool HasFile(const std::string& AName) const;
  // The size of the regular file of that name; -1 when it is none.
  int64_t FileSize(const std::string& AName) const;
  // Removes the name (a link itself, never what it points to); a missing name is no error.
  void Remove(const std::string& AName) const;

 private:
  // A new empty file under a random name of its own; returns its descriptor and name.
  int CreateTemporary(const std::string& AName, std::string& ATemporary) const;
  // The temporary takes the name; on failure it is removed and EUpdaterError raised.
  void Rename(const std::string& ATemporary, const std::string& AName) const;

  std::string FPath;
  int FFolder = -1;
};
