#include "TDownloadCommand.h"

#include "FileNames.h"
#include "text/TextRules.h"

const char* const kDownloadSuccessMessage = "Download concluído com sucesso!";

static_assert(std::atomic<bool>::is_always_lock_free, "Interrupt must be safe in a signal handler");

TDownloadCommand::TDownloadCommand(TDownloader& ADownloader) : FDownloader(ADownloader) {
  FDownloader.SetInterruptFlag(&FInterrupted);
}

TDownloadCommand::~TDownloadCommand() { FDownloader.SetInterruptFlag(nullptr); }

void TDownloadCommand::Interrupt() { FInterrupted.store(true); }

TDownloadSummary TDownloadCommand::Run(const std::vector<TDownloadRow>& ARows) {
  TDownloadSummary summary;
  summary.RowCount = static_cast<int>(ARows.size());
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
    TDownloadOutcome outcome = FDownloader.StartDownload();
    if (outcome.Result != TDownloadResult::Completed) {
      ++summary.FailedCount;
      // A row without a usable file name is known by its address.
      const std::string what =
          outcome.FileName.empty() ? UrlForDisplay(ARows[row].URL) : outcome.FileName;
      if (FOnLog)
        FOnLog(Format("Arquivo não baixado: %s (%s)", what.c_str(), outcome.Reason.c_str()));
    }
  }
  if (FInterrupted.load()) summary.Interrupted = true;
  summary.Message = summary.FailedCount == 0
                        ? kDownloadSuccessMessage
                        : Format("Download concluído com falhas: %d arquivo(s) não baixado(s).", summary.FailedCount);
  return summary;
}
