/*
 * Parses a fleet's targets file into TFleetTarget records and checks each line against the lines
 * before it. ReadFleetTargets walks the decoded lines and splits each on tabs. A missing name
 * comes from TargetNameFromDatabase, and a bad name is rejected through InvalidTargetNameReason.
 * Names, report file names and database keys go into maps keyed to their line, so a clash can name
 * the earlier line. A third column sends the target through TTargetsFile::ReadLogin, and every
 * rejection raises EUpdaterError through TTargetsFile::Fail, so the first bad line ends the read.
 */
#include "FleetTargets.h"

#include <filesystem>
#include <fstream>
#include <map>

#include "DatabaseName.h"
#include "EUpdaterError.h"
#include "FleetTargetRun.h"
#include "platform/Platform.h"
#include "settings/TIniFile.h"
#include "text/TextRules.h"
#include "text/Utf8.h"

namespace {

// The section of a target's settings file that holds its login.
constexpr const char* kLoginSection = "Login";

// What makes two database names one database: a file opened embedded by its resolved path,
// a server database by its name as written.
std::string DatabaseKey(const std::string& ADatabase) {
  // Server names are compared as written. A path is resolved through links and dot segments, so
  // "./a.fdb" and the same file by absolute path give one key. When resolution fails, as for a
  // file that does not exist, the name as written is the key.
  if (fb::IsServerDatabaseName(ADatabase)) return ADatabase;
  std::error_code error;
  auto canonical = std::filesystem::canonical(ADatabase, error);
  return error ? ADatabase : canonical.string();
}

// Keeps the trailing slash so that a relative name can be appended directly:
// "/srv/fleet/targets.txt" gives "/srv/fleet/", while a bare "targets.txt" gives an empty string,
// which leaves a relative settings path relative to the current folder.
std::string FolderOf(const std::string& AFileName) {
  size_t slash = AFileName.find_last_of('/');
  return slash == std::string::npos ? std::string() : AFileName.substr(0, slash + 1);
}

class TTargetsFile {
 public:
  explicit TTargetsFile(std::string AFileName) : FFileName(std::move(AFileName)) {}

  [[noreturn]] void Fail(int ALine, const std::string& AReason) const {
    throw EUpdaterError(
        Format("Arquivo de alvos %s, linha %d: %s", FFileName.c_str(), ALine, AReason.c_str()));
  }

  // Fills the login of a target from its settings file.
  void ReadLogin(TFleetTarget& ATarget, const std::string& ASettings) const {
    // ASettings is never empty here because the caller rejects empty columns, so reading its first
    // byte stays within bounds.
    std::string path = ASettings[0] == '/' ? ASettings : FolderOf(FFileName) + ASettings;
    if (!platform::FileExists(path) || !std::ifstream(path))
      Fail(ATarget.Line, "arquivo de configuracao nao encontrado: " + path);
    TIniFile ini(path);
    std::string user = ini.ReadString(kLoginSection, "User", "");
    std::string password = ini.ReadString(kLoginSection, "Password", "");
    // Only a file with neither key is rejected. A file that gives one of the two fills just that
    // one and leaves the other unset.
    if (user.empty() && password.empty())
      Fail(ATarget.Line,
           "o arquivo de configuracao " + path + " nao tem login ([Login] User= e Password=)");
    if (!user.empty()) ATarget.User = user;
    if (!password.empty()) ATarget.Password = password;
  }

  const std::string& FileName() const { return FFileName; }

 private:
  std::string FFileName;
};

}  // namespace

std::string TargetNameFromDatabase(const std::string& ADatabase) {
  // Worked: "/data/shop.fdb" gives "shop.fdb". "server:employee" has no slash, so the cut falls at
  // the colon and gives "employee". A name with neither comes back whole.
  size_t cut = ADatabase.find_last_of("/\\");
  if (cut == std::string::npos) cut = ADatabase.find_last_of(':');
  return cut == std::string::npos ? ADatabase : ADatabase.substr(cut + 1);
}

std::string InvalidTargetNameReason(const std::string& AName) {
  if (AName.empty()) return "nome vazio";
  if (AName.size() > 100) return "nome com mais de 100 caracteres";
  // Bytes at or above 0x80 pass this loop; only the UTF-8 check below judges them.
  for (unsigned char c : AName)
    if (c < 0x20 || std::string("<>:\"/\\|?*").find(static_cast<char>(c)) != std::string::npos)
      return "o nome nao serve de nome de arquivo (caracteres < > : \" / \\ | ? * e de controle)";
  if (AName.front() == '.' || AName.back() == '.' || AName.back() == ' ')
    return "o nome nao serve de nome de arquivo (comeca com ponto ou termina com ponto ou espaco)";
  if (!IsValidUtf8(AName)) return "o nome nao e texto UTF-8";
  return {};
}

std::string DatabaseForReport(const std::string& ADatabase) {
  size_t scheme = ADatabase.find("://");
  if (scheme == std::string::npos) return ADatabase;
  size_t authority = scheme + 3;
  size_t end = ADatabase.find('/', authority);
  size_t at = ADatabase.rfind('@', end == std::string::npos ? std::string::npos : end);
  if (at == std::string::npos || at < authority) return ADatabase;
  return ADatabase.substr(0, authority) + ADatabase.substr(at + 1);
}

std::vector<TFleetTarget> ReadFleetTargets(const std::string& AFileName) {
  TTargetsFile file(AFileName);
  std::optional<std::string> bytes = ReadFileBytes(AFileName);
  if (!bytes || !platform::FileExists(AFileName))
    throw EUpdaterError("Arquivo de alvos nao pode ser lido: " + AFileName);
  std::vector<TFleetTarget> targets;
  // Report files are named after targets, and Windows ignores letter case in file names.
  std::map<std::string, int> names;
  // Two runs on one database at once would only lock each other out.
  std::map<std::string, int> databases;
  // Names apart may still make one report file ("a" writes a.erros_atualizacao.log, which is
  // also the log of "a.erros_atualizacao"): one target's file would overwrite the other's.
  std::map<std::string, int> reportFiles;
  int number = 0;
  // number counts every line, blank and comment lines included, so reported line numbers match the
  // file as an editor shows it.
  for (const auto& raw : SplitLines(DecodeByteOrderMark(*bytes).Text)) {
    ++number;
    std::string line = Trim(raw);
    if (line.empty() || line[0] == '#') continue;
    // Split before trimming: a leading tab is an empty name, not a blank.
    std::vector<std::string> fields = SplitOn(raw, '\t');
    for (auto& field : fields) field = Trim(field);
    if (fields.size() > 3)
      file.Fail(number, "colunas demais (NOME<TAB>BANCO<TAB>CONFIGURACAO no maximo)");
    for (const auto& field : fields)
      if (field.empty()) file.Fail(number, "coluna vazia");
    TFleetTarget target;
    target.Line = number;
    // A single column is the database itself. With two or three columns, the first is the name and
    // the second the database.
    target.Database = fields.size() == 1 ? fields[0] : fields[1];
    target.Name = fields.size() == 1 ? TargetNameFromDatabase(target.Database) : fields[0];
    if (std::string reason = InvalidTargetNameReason(target.Name); !reason.empty())
      file.Fail(number, reason + ": " + target.Name);
    // emplace leaves an existing entry alone, so earlier->second is the first line that held the
    // name. Names are compared upper-cased.
    if (auto [earlier, fresh] = names.emplace(UpperCase(target.Name), number); !fresh)
      file.Fail(number,
                Format("nome repetido (ja na linha %d): %s", earlier->second, target.Name.c_str()));
    for (const auto& report : TargetReportFiles(target.Name))
      if (auto [earlier, fresh] = reportFiles.emplace(UpperCase(report), number); !fresh)
        file.Fail(number, Format("o nome %s daria o arquivo de relatorio %s, que ja e do banco da "
                                 "linha %d",
                                 target.Name.c_str(), report.c_str(), earlier->second));
    if (auto [earlier, fresh] = databases.emplace(DatabaseKey(target.Database), number); !fresh)
      file.Fail(number, Format("banco repetido (ja na linha %d): %s", earlier->second,
                               DatabaseForReport(target.Database).c_str()));
    if (fields.size() == 3) file.ReadLogin(target, fields[2]);
    targets.push_back(std::move(target));
  }
  if (targets.empty()) throw EUpdaterError("Arquivo de alvos " + AFileName + ": nenhum banco.");
  return targets;
}
