#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "CurlHandle.h"
#include "DownloadTypes.h"

// Downloads one file per StartDownload over HTTP or HTTPS into a folder, through a partial
// file "<name>.part" that a later transfer resumes with a byte-range request, and gives it its
// final name once the whole file has arrived (and matched its SHA-256 digest, when one is
// given). Redirects are followed, except from HTTPS to plain HTTP (a downgrade). Certificates
// are always checked, against the system's store unless SetCertificateAuthorities names others.
//
// Threads: StartDownload blocks the calling thread for the whole transfer and raises the events
// on it. SetDownloadStatus and SetSizeRecvBuffer may be called from any thread: Pause and Stop
// take effect at the next block received, or within about a second when no block arrives.
// The other settings are set on the calling thread between transfers.
class TDownloader {
 public:
  static constexpr int kDefaultTimeOut = 90000;
  static constexpr int kDefaultLowSpeedLimit = 1024;  // bytes a second
  static constexpr int kDefaultLowSpeedTime = 60;     // seconds

  TDownloader() = default;
  TDownloader(const TDownloader&) = delete;
  TDownloader& operator=(const TDownloader&) = delete;

  TProtocolo Protocolo() const { return FProtocolo; }
  void SetProtocolo(TProtocolo AValue) { FProtocolo = AValue; }
  // The folder of the file (trimmed; empty: the current directory) and its name, used as given
  // as long as it stays in the folder.
  const std::string& DownloadDest() const { return FDownloadDest; }
  void SetDownloadDest(const std::string& AValue) { FDownloadDest = AValue; }
  const std::string& DownloadNomeArq() const { return FDownloadNomeArq; }
  void SetDownloadNomeArq(const std::string& AValue) { FDownloadNomeArq = AValue; }
  const std::string& DownloadUrl() const { return FDownloadUrl; }
  void SetDownloadUrl(const std::string& AValue) { FDownloadUrl = AValue; }
  // The expected SHA-256 digest in hexadecimal; empty: the file is not checked.
  const std::string& DownloadSha256() const { return FDownloadSha256; }
  void SetDownloadSha256(const std::string& AValue) { FDownloadSha256 = AValue; }
  // Milliseconds to connect, and without a byte received, before a transfer gives up.
  int TimeOut() const { return FTimeOut; }
  void SetTimeOut(int AMilliseconds) { FTimeOut = AMilliseconds; }
  // The slowest transfer that goes on: one that moves fewer than ABytesPerSecond on average
  // over ASeconds ends (its partial file kept), however steadily its bytes trickle in.
  void SetLowSpeedLimit(int ABytesPerSecond, int ASeconds) {
    FLowSpeedLimit = ABytesPerSecond;
    FLowSpeedTime = ASeconds;
  }

  TDownloadStatus DownloadStatus() const { return FDownloadStatus.load(); }
  void SetDownloadStatus(TDownloadStatus AValue) { FDownloadStatus.store(AValue); }
  // Receive-buffer size in bytes of the transfers that start afterwards; 0: libcurl's own.
  int SizeRecvBuffer() const { return FSizeRecvBuffer.load(); }
  void SetSizeRecvBuffer(int AValue) { FSizeRecvBuffer.store(AValue); }
  // Files no name the server chose may replace (ProgramOwnFiles); until set, the program's own
  // with the download list in the current directory.
  void SetProtectedFiles(std::vector<std::string> AFiles) { FProtectedFiles = std::move(AFiles); }
  // The folder the download list was read from (empty, as until set: the current directory):
  // a row's missing folder is made only inside it.
  void SetListFolder(const std::string& AFolder) { FListFolder = AFolder; }
  // A file of certificates (PEM) to trust instead of the system's store: a private download
  // server's own authority. Empty: the system's store.
  void SetCertificateAuthorities(const std::string& AFile) { FCertificateAuthorities = AFile; }
  // When the flag turns true, the running transfer ends as a pause does (its partial file
  // stays), whatever the status says; for a caller that must not lose a request to the reset of
  // the status at the start of a transfer (Ctrl-C).
  void SetInterruptFlag(const std::atomic<bool>* AFlag) { FInterruptFlag = AFlag; }

  void SetOnHookStatus(TDownloadStatusEvent AHandler) { FOnHookStatus = std::move(AHandler); }
  void SetOnHookMonitor(TDownloadMonitorEvent AHandler) { FOnHookMonitor = std::move(AHandler); }
  void SetOnAfterDownload(TDownloadAfterEvent AHandler) { FOnAfterDownload = std::move(AHandler); }

  // Transfers one file and returns when the transfer has ended, whichever way: completed,
  // paused (partial file kept), stopped (partial file deleted) or failed. The file takes its
  // name only when its size is the one the answer announced (or, without one, when the answer
  // ended well). A failure says why in the outcome's Reason:
  // - no transfer at all: a file name that leaves the folder (see StaysInFolder), no file name
  //   to be found ("Favor informar o nome do arquivo para download!"), a name the server gave
  //   that would replace one of the program's own files (SetProtectedFiles), a digest in the
  //   list that is not one, an HTTPS address redirected to plain HTTP, a missing folder that
  //   may not or cannot be made (PrepareRowFolder), a partial file that cannot be made;
  // - the partial file kept for a resume: unreachable, time-out, error answer, a write that
  //   failed (a full disk), an answer that ended short of its announced size, or one whose
  //   body went on past it (nothing past it is written), a transfer slower than the low-speed
  //   limit;
  // - the partial file deleted: a digest mismatch, or a file that would take the room its disk
  //   keeps in reserve (see TPartialFile::RoomLeft), found before the first byte when the size is announced.
  // Sets the status to stDownload first. Raises EDownloadError when a file cannot be deleted or
  // renamed, or the partial file cannot be opened again to start it anew; an exception from an event handler ends the
  // transfer (partial file kept) and passes to the caller.
  TDownloadOutcome StartDownload();

 private:
  class TTransfer;
  friend class TTransfer;

  // The row's file name, else its address's, else the one the server gives (AFromServer set);
  // empty when none. A name request refused as a downgrade sets ADowngrade to its reason.
  std::string ResolveFileName(bool& AFromServer, std::string& ADowngrade);
  std::string AskServerForFileName(std::string& ADowngrade);
  bool IsProtected(const std::string& APath) const;
  void ConfigureRequest(CURL* ACurl);
  // The transfer of a row with a file name: AOutcome.FileName in (AName its name as the row
  // gives it, for the messages), the rest of it out.
  void Transfer(TDownloadOutcome& AOutcome, const std::string& AName, int64_t& ATotal,
                int64_t& ADownloaded);
  void FinishCompleted(const std::string& APartial, const std::string& AFinal,
                       TDownloadOutcome& AOutcome);
  bool InterruptRequested() const;
  void RaiseStatus(THookSocketReason AReason, int64_t ABytesToDownload, int64_t ABytesDownloaded);

  TProtocolo FProtocolo = TProtocolo::protNone;
  std::string FDownloadDest;
  std::string FDownloadNomeArq;
  std::string FDownloadUrl;
  std::string FDownloadSha256;
  int FTimeOut = kDefaultTimeOut;
  int FLowSpeedLimit = kDefaultLowSpeedLimit;
  int FLowSpeedTime = kDefaultLowSpeedTime;
  std::atomic<TDownloadStatus> FDownloadStatus{stNone};
  std::atomic<int> FSizeRecvBuffer{0};
  const std::atomic<bool>* FInterruptFlag = nullptr;
  std::optional<std::vector<std::string>> FProtectedFiles;
  std::string FListFolder;
  std::string FCertificateAuthorities;
  bool FConnectRaised = false;
  TDownloadStatusEvent FOnHookStatus;
  TDownloadMonitorEvent FOnHookMonitor;
  TDownloadAfterEvent FOnAfterDownload;
  std::unique_ptr<TCurlHandle> FCurl;
};
