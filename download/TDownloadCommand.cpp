#include "TDownloadCommand.h"

#include "EDownloadError.h"
#include "FileNames.h"
#include "text/TextRules.h"

const char* const kDownloadSuccessMessage = "Download concluído com sucesso!";

static_assert(std::atomic<bool>::is_always_lock_free, "Interrupt must be safe in a signal handler");

namespace {

// The failed files a closing line names; the rest are counted.
constexpr size_t kNamedFailures = 10;

// A row as the operator knows it: the name the list gives, else its address, else its place.
std::string RowName(const std::vector<TDownloadRow>& ARows, size_t ARow) {
  if (!ARows[ARow].NomeArquivo.empty()) return ARows[ARow].NomeArquivo;
  if (!ARows[ARow].URL.empty()) return UrlForDisplay(ARows[ARow].URL);
  return Format("linha %zu da lista", ARow + 1);
}

std::string ClosingMessage(int AFailedCount, const std::vector<std::string>& AFailedNames) {
  if (AFailedCount == 0) return kDownloadSuccessMessage;
  std::string names;
  for (size_t i = 0; i < AFailedNames.size() && i < kNamedFailures; ++i)
    names += (i == 0 ? "" : ", ") + AFailedNames[i];
  if (AFailedNames.size() > kNamedFailures)
    names += Format(" e mais %zu", AFailedNames.size() - kNamedFailures);
  // Rows an interrupt kept from starting are counted, never named one by one.
  if (names.empty()) return Format("Download concluído com falhas: %d arquivo(s) não baixado(s).", AFailedCount);
  return Format("Download concluído com falhas: %d arquivo(s) não baixado(s): %s.", AFailedCount,
                names.c_str());
}

}  // namespace

TDownloadCommand::TDownloadCommand(TDownloader& ADownloader) : FDownloader(ADownloader) {
  FDownloader.SetInterruptFlag(&FInterrupted);
}

TDownloadCommand::~TDownloadCommand() { FDownloader.SetInterruptFlag(nullptr); }

void TDownloadCommand::Interrupt() { FInterrupted.store(true); }

TDownloadSummary TDownloadCommand::Run(const std::vector<TDownloadRow>& ARows) {
  TDownloadSummary summary;
  summary.RowCount = static_cast<int>(ARows.size());
  std::vector<std::string> failedNames;
  for (size_t row = 0; row < ARows.size(); ++row) {
    if (FInterrupted.load()) {
      summary.Interrupted = true;
      summary.FailedCount += static_cast<int>(ARows.size() - row);
      break;
    }
    if (FOnRow) FOnRow(row);
    FDownloader.SetProtocolo(TProtocolo::protHTTP);
    FDownloader.SetDownloadDest(ARows[row].Pasta);
    FDownloader.SetDownloadNomeArq(ARows[row].NomeArquivo);
    FDownloader.SetDownloadUrl(ARows[row].URL);
    FDownloader.SetDownloadSha256(ARows[row].SHA256);
    TDownloadOutcome outcome;
    try {
      outcome = FDownloader.StartDownload();
    } catch (const EDownloadError& error) {
      // A file the disk will neither delete nor rename ends the command: the row says why,
      // and the message says where the list was cut short.
      outcome.Reason = error.what();
      if (FOnRowDone) FOnRowDone(row, outcome);
      const size_t untried = ARows.size() - row - 1;
      if (untried == 0) throw;
      throw EDownloadError(Format("%s. O download parou em %s: %zu arquivo(s) seguinte(s) da lista "
                                  "não foram tentados.",
                                  error.what(), RowName(ARows, row).c_str(), untried),
                           error.SystemError());
    }
    if (FOnRowDone) FOnRowDone(row, outcome);
    // A row without a usable file name is known by its address.
    const std::string what =
        outcome.FileName.empty() ? UrlForDisplay(ARows[row].URL) : outcome.FileName;
    if (outcome.Result == TDownloadResult::Completed) {
      if (FOnLog) FOnLog("Arquivo baixado: " + what);
      continue;
    }
    ++summary.FailedCount;
    failedNames.push_back(RowName(ARows, row));
    if (FOnLog) FOnLog(Format("Arquivo não baixado: %s (%s)", what.c_str(), outcome.Reason.c_str()));
  }
  if (FInterrupted.load()) summary.Interrupted = true;
  summary.Message = ClosingMessage(summary.FailedCount, failedNames);
  return summary;
}
