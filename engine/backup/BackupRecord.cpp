/*
 * Keeps the record of backups as a tab-separated text file and reads it back. Add checks the
 * names, writes the time with RecordTime and appends one CR LF line through
 * platform::AppendToFile. Of reads every line, splits it at its first two tabs, parses the time
 * with the same format and keeps the lines whose database matches under fb::SameDatabase.
 */
#include "BackupRecord.h"

#include <fstream>
#include <iomanip>
#include <sstream>
#include <stdexcept>

#include "DatabaseName.h"
#include "EUpdaterError.h"
#include "platform/Platform.h"

namespace {

// A tab or line end inside a name would split its line in the wrong place when read back.
bool ReadsBack(const std::string& AText) {
  return AText.find_first_of("\t\r\n") == std::string::npos;
}

std::time_t ParseRecordTime(const std::string& AText) {
  std::tm local{};
  std::istringstream in(AText);
  in >> std::get_time(&local, "%Y-%m-%d %H:%M:%S");
  // An unreadable time gives 0, which Of takes as a line that is no record.
  if (in.fail()) return 0;
  // -1 lets mktime decide whether daylight saving applied, so a time written in summer comes back
  // to the same instant.
  local.tm_isdst = -1;
  return std::mktime(&local);
}

}  // namespace

std::string LocalTimeText(std::time_t ATime, const char* AFormat) {
  std::tm local{};
  localtime_r(&ATime, &local);
  char text[64];
  // strftime returns 0 when the text does not fit 64 bytes, and then the result is empty.
  return std::strftime(text, sizeof text, AFormat, &local) > 0 ? text : "";
}

std::string RecordTime(std::time_t ATime) { return LocalTimeText(ATime, "%Y-%m-%d %H:%M:%S"); }

TBackupRecord TBackupRecord::In(const std::string& ADataFolder) {
  return TBackupRecord(ADataFolder + "backups.tsv");
}

void TBackupRecord::Add(const TBackupEntry& AEntry) const {
  if (!ReadsBack(AEntry.Database) || !ReadsBack(AEntry.File))
    throw EUpdaterError("Nome com tabulacao ou quebra de linha nao cabe no registro de backups: " +
                        AEntry.File);
  try {
    platform::AppendToFile(FFileName, RecordTime(AEntry.Time) + "\t" + AEntry.Database + "\t" +
                                          AEntry.File + "\r\n");
  } catch (const std::runtime_error& error) {
    // Said in the system's own terms: the caller reports it as a failure of the record.
    throw EUpdaterError("Registro de backups nao gravado: " + std::string(error.what()));
  }
}

std::vector<TBackupEntry> TBackupRecord::Of(const std::string& ADatabase) const {
  std::vector<TBackupEntry> entries;
  std::ifstream file(FFileName, std::ios::binary);
  for (std::string line; std::getline(file, line);) {
    // getline removes only the LF, so the CR of the CR LF end goes here.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t first = line.find('\t');
    // The file is everything after the second tab, so any further tab stays in the file name.
    size_t second = first == std::string::npos ? first : line.find('\t', first + 1);
    if (second == std::string::npos) continue;
    TBackupEntry entry{ParseRecordTime(line.substr(0, first)),
                       line.substr(first + 1, second - first - 1), line.substr(second + 1)};
    // A line whose database part is empty is still kept; one without a time or a file is not.
    if (entry.Time == 0 || entry.File.empty()) continue;
    if (fb::SameDatabase(entry.Database, ADatabase)) entries.push_back(entry);
  }
  return entries;
}
