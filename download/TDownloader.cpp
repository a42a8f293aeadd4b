#include "TDownloader.h"

#include <cstring>
#include <filesystem>
#include <optional>

#include "CurlFailureText.h"
#include "DownloadTransfer.h"
#include "EDownloadError.h"
#include "FileNames.h"
#include "HttpHeaders.h"
#include "ProgramFiles.h"
#include "RowFolder.h"
#include "Sha256.h"
#include "SystemErrorText.h"
#include "text/TextRules.h"

namespace {

const char* const kNoFileNameMessage = "Favor informar o nome do arquivo para download!";

constexpr long kMaxRedirects = 10;

bool IsEmptyFile(const std::string& APath) {
  std::error_code error;
  return std::filesystem::file_size(APath, error) == 0 && !error;
}

bool IsHttpsUrl(const std::string& AUrl) {
  return SameText(AUrl.substr(0, 8), "https://");
}

// The reason of a request libcurl refused to follow from HTTPS to plain HTTP.
std::string DowngradeReason(const std::string& ALocation) {
  return "Redirecionamento de HTTPS para HTTP recusado: " + UrlForDisplay(ALocation);
}

// What the name request of a row without a file name collects: the "filename=" of the final
// answer's header, and where the last redirect pointed.
struct TNameRequest {
  std::string Name;
  std::string Location;
  static size_t OnHeader(char* AData, size_t ASize, size_t ACount, void* AThis) {
    auto* self = static_cast<TNameRequest*>(AThis);
    std::string line(AData, ASize * ACount);
    if (line.rfind("HTTP/", 0) == 0) self->Name.clear();  // a new answer (after a redirect)
    if (auto name = FileNameFromHeader(line)) self->Name = *name;
    if (auto header = SplitHeaderLine(line); header && SameText(header->first, "Location"))
      self->Location = header->second;
    return ASize * ACount;
  }
  // Only the header is wanted: the first byte of the body ends the request.
  static size_t OnWrite(char*, size_t, size_t, void*) { return 0; }
};

}  // namespace

bool TDownloader::InterruptRequested() const { return FInterruptFlag && FInterruptFlag->load(); }

void TDownloader::RaiseStatus(THookSocketReason AReason, int64_t ABytesToDownload,
                              int64_t ABytesDownloaded) {
  if (AReason == HR_Connect) {
    if (FConnectRaised) return;  // once per transfer, not per redirect or second request
    FConnectRaised = true;
  }
  if (FOnHookStatus) FOnHookStatus(*this, AReason, ABytesToDownload, ABytesDownloaded, DownloadStatus());
}

void TDownloader::ConfigureRequest(CURL* ACurl) {
  curl_easy_reset(ACurl);
  curl_easy_setopt(ACurl, CURLOPT_URL, FDownloadUrl.c_str());
  curl_easy_setopt(ACurl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(ACurl, CURLOPT_MAXREDIRS, kMaxRedirects);
  // A list names web addresses; neither it nor a redirect may reach file:// or other schemes.
  curl_easy_setopt(ACurl, CURLOPT_PROTOCOLS_STR, "http,https");
  // What began on HTTPS stays there: a redirect to plain HTTP would hand the file to whoever
  // sits on the way. Plain HTTP may move up to HTTPS.
  curl_easy_setopt(ACurl, CURLOPT_REDIR_PROTOCOLS_STR, IsHttpsUrl(FDownloadUrl) ? "https" : "http,https");
  curl_easy_setopt(ACurl, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(ACurl, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!FCertificateAuthorities.empty())
    curl_easy_setopt(ACurl, CURLOPT_CAINFO, FCertificateAuthorities.c_str());
  curl_easy_setopt(ACurl, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(FTimeOut));
  // The idle time-out resets on every byte; this floor ends a server that sends one now and
  // then to hold the row for ever.
  curl_easy_setopt(ACurl, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(FLowSpeedLimit));
  curl_easy_setopt(ACurl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(FLowSpeedTime));
  curl_easy_setopt(ACurl, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(ACurl, CURLOPT_USERAGENT, "QarnAtualizador");
  long buffer = FSizeRecvBuffer.load();
  if (buffer > 0) {
    if (buffer < 1024) buffer = 1024;
    if (buffer > CURL_MAX_READ_SIZE) buffer = CURL_MAX_READ_SIZE;
    curl_easy_setopt(ACurl, CURLOPT_BUFFERSIZE, buffer);
  }
}

std::string TDownloader::AskServerForFileName(std::string& ADowngrade) {
  CURL* curl = FCurl->Get();
  ConfigureRequest(curl);
  TNameRequest request;
  curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &TNameRequest::OnHeader);
  curl_easy_setopt(curl, CURLOPT_HEADERDATA, &request);
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &TNameRequest::OnWrite);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(FTimeOut));
  // Ends early on purpose: only the header is read.
  if (curl_easy_perform(curl) == CURLE_UNSUPPORTED_PROTOCOL && IsHttpsUrl(FDownloadUrl) &&
      !request.Location.empty())
    ADowngrade = DowngradeReason(request.Location);
  return request.Name;
}

std::string TDownloader::ResolveFileName(bool& AFromServer, std::string& ADowngrade) {
  // The row's own name is the operator's and is used as given (StartDownload has checked that
  // it stays in the folder); names from elsewhere are reduced to a bare file name.
  AFromServer = false;
  if (!FDownloadNomeArq.empty()) return FDownloadNomeArq;
  std::string name = FileNameFromUrl(FDownloadUrl);
  if (!name.empty()) return name;
  AFromServer = true;
  return AskServerForFileName(ADowngrade);
}

bool TDownloader::IsProtected(const std::string& APath) const {
  const std::vector<std::string> files =
      FProtectedFiles ? *FProtectedFiles : ProgramOwnFiles(kDefaultDownloadList);
  for (const auto& file : files)
    if (SameFile(APath, file)) return true;
  return false;
}

void TDownloader::FinishCompleted(const std::string& APartial, const std::string& AFinal,
                                  TDownloadOutcome& AOutcome) {
  if (!FDownloadSha256.empty()) {
    std::string actual = FileSha256(APartial);
    if (!SameText(actual, FDownloadSha256)) {
      TPartialFile::Delete(APartial);
      AOutcome.Result = TDownloadResult::Failed;
      AOutcome.Reason = Format("SHA256 divergente: esperado %s, recebido %s", FDownloadSha256.c_str(),
                               actual.c_str());
      return;
    }
  }
  // rename replaces a file of the final name in one step: there is never a moment without one.
  std::error_code error;
  std::filesystem::rename(APartial, AFinal, error);
  if (error)
    throw EDownloadError(Format("Não foi possível renomear o arquivo: %s para %s", APartial.c_str(), AFinal.c_str()));
  TPartialFile::Delete(APartial);  // its validator, now that the file is whole
  AOutcome.Result = TDownloadResult::Completed;
}

void TDownloader::Transfer(TDownloadOutcome& AOutcome, const std::string& AName, int64_t& ATotal,
                           int64_t& ADownloaded) {
  const std::string partialPath = PartialFileName(AOutcome.FileName);
  std::optional<TPartialFile> opened;
  try {
    opened.emplace(partialPath);
  } catch (const EDownloadError& error) {
    // A folder that takes no new file (its permissions, a read-only disk) fails this row
    // alone: another row's folder may well take its file.
    AOutcome.Reason = Format("Não foi possível criar o arquivo %s na pasta %s: %s", AName.c_str(),
                             FolderForDisplay(AOutcome.FileName).c_str(),
                             SystemErrorText(error.SystemError()).c_str());
    return;
  }
  TPartialFile& file = *opened;
  std::optional<TTransfer> request;
  CURLcode code = CURLE_OK;
  for (int attempt = 0; attempt < 2; ++attempt) {
    // A second request only after the partial file was emptied: it asks for the whole file.
    if (request && (request->Verdict() != TTransfer::TVerdict::Restart || request->Interrupted()))
      break;
    request.emplace(*this, file);
    ConfigureRequest(FCurl->Get());
    code = request->Perform(FCurl->Get());
  }
  TTransfer& transfer = *request;
  const int64_t onDisk = file.Size();
  file.Close();
  if (transfer.Error()) std::rethrow_exception(transfer.Error());
  ATotal = transfer.BytesToDownload();
  ADownloaded = transfer.BytesDownloaded();

  using TVerdict = TTransfer::TVerdict;
  using TOverrun = TTransfer::TOverrun;
  const bool answered = transfer.Verdict() == TVerdict::AlreadyComplete ||
                        (code == CURLE_OK && transfer.Verdict() == TVerdict::Accepted);
  if (transfer.Interrupted()) {
    if (DownloadStatus() == stStop) {
      TPartialFile::Delete(partialPath);
      AOutcome.Result = TDownloadResult::Stopped;
      AOutcome.Reason = "Download encerrado";
    } else {
      AOutcome.Result = TDownloadResult::Paused;
      AOutcome.Reason = "Download pausado";
    }
  } else if (transfer.WriteFailed()) {
    // What was written stays for a later resume, once the disk has room again.
    AOutcome.Reason = Format("Não foi possível gravar o arquivo %s na pasta %s: %s", AName.c_str(),
                             FolderForDisplay(AOutcome.FileName).c_str(),
                             SystemErrorText(transfer.WriteErrno()).c_str());
  } else if (transfer.Overrun() == TOverrun::AnnouncedSize) {
    AOutcome.Reason = Format("O servidor enviou mais que os %lld bytes anunciados",
                             static_cast<long long>(transfer.BytesToDownload()));
  } else if (transfer.Overrun() == TOverrun::DiskSpace) {
    // A file that cannot fit would only hold the disk's room from every other row.
    TPartialFile::Delete(partialPath);
    AOutcome.Reason = "Espaço insuficiente no disco da pasta de destino";
  } else if (answered && transfer.TotalKnown() && onDisk != transfer.BytesToDownload()) {
    // An answer that ended well but short of its announced size leaves a part to resume.
    AOutcome.Reason =
        Format("Arquivo incompleto: %lld de %lld bytes recebidos", static_cast<long long>(onDisk),
               static_cast<long long>(transfer.BytesToDownload()));
  } else if (answered) {
    FinishCompleted(partialPath, AOutcome.FileName, AOutcome);
  } else if (code == CURLE_OPERATION_TIMEDOUT && transfer.Connected()) {
    // Connected, with no time limit of the whole transfer: only the low-speed floor says so.
    AOutcome.Reason = Format("Transferência lenta demais: menos de %d bytes/s durante %d s",
                             FLowSpeedLimit, FLowSpeedTime);
  } else if (code == CURLE_UNSUPPORTED_PROTOCOL && IsHttpsUrl(FDownloadUrl) &&
             !transfer.Location().empty()) {
    AOutcome.Reason = DowngradeReason(transfer.Location());
  } else if (transfer.TimedOut()) {
    AOutcome.Reason = Format("Tempo esgotado: %d ms sem resposta do servidor", FTimeOut);
  } else if (transfer.Verdict() == TVerdict::ErrorAnswer ||
             (code == CURLE_OK && transfer.HttpStatus() != 0)) {
    AOutcome.Reason = Format("O servidor respondeu HTTP %d", transfer.HttpStatus());
  } else if (transfer.Verdict() == TVerdict::Restart) {
    AOutcome.Reason = "O servidor não entregou o arquivo do início";
  } else {
    AOutcome.Reason = CurlFailureText(code, transfer.CurlErrorText(), FDownloadUrl);
  }
  // An empty partial file holds nothing to resume.
  if (AOutcome.Result == TDownloadResult::Failed && IsEmptyFile(partialPath))
    TPartialFile::Delete(partialPath);
}

TDownloadOutcome TDownloader::StartDownload() {
  FDownloadStatus.store(stDownload);
  FConnectRaised = false;
  if (FProtocolo == TProtocolo::protNone) throw EDownloadError("Protocolo de download não informado.");
  if (!FCurl) FCurl = std::make_unique<TCurlHandle>();

  TDownloadOutcome outcome;
  int64_t total = 0, downloaded = 0;
  std::string name, downgrade;
  bool fromServer = false;
  if (!StaysInFolder(FDownloadNomeArq)) {
    outcome.Reason =
        Format("Nome de arquivo fora da pasta de destino: %s", FDownloadNomeArq.c_str());
  } else if ((name = ResolveFileName(fromServer, downgrade)).empty()) {
    outcome.Reason = downgrade.empty() ? kNoFileNameMessage : downgrade;
  } else if (fromServer && IsProtected(DestinationFolder(FDownloadDest) + name)) {
    // The row's own name may name any file; the server's never replaces the program's.
    outcome.Reason = Format("Nome de arquivo do servidor recusado: %s é um arquivo do programa",
                            name.c_str());
  } else {
    outcome.FileName = DestinationFolder(FDownloadDest) + name;
    if (!FDownloadSha256.empty() && !IsSha256Text(FDownloadSha256))
      outcome.Reason = Format("SHA256 inválido na lista: %s", FDownloadSha256.c_str());
    else if (auto folderProblem = PrepareRowFolder(outcome.FileName, name, FListFolder))
      outcome.Reason = *folderProblem;
    else
      Transfer(outcome, name, total, downloaded);
  }
  RaiseStatus(HR_SocketClose, total, downloaded);
  if (FOnAfterDownload) FOnAfterDownload(*this, DownloadStatus());
  return outcome;
}
