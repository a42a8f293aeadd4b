#pragma once

#include <cstdint>
#include <functional>
#include <string>

class TDownloader;

enum class TProtocolo { protNone, protHTTP };

// What the running transfer looks at after every block received. Pause and Stop are set from
// any thread; a transfer starts with stDownload and the value stays until the next one starts.
enum TDownloadStatus { stNone = 0, stStop = 1, stDownload = 2, stPause = 3, stResume = 4, stRedirect = 5 };

// The reasons of the status event, numbered as the socket layer numbers them. The downloader
// raises HR_Connect, HR_ReadCount and HR_SocketClose.
enum THookSocketReason {
  HR_ResolvingBegin,
  HR_ResolvingEnd,
  HR_SocketCreate,
  HR_SocketClose,
  HR_Bind,
  HR_Connect,
  HR_CanRead,
  HR_CanWrite,
  HR_Listen,
  HR_Accept,
  HR_ReadCount,
  HR_WriteCount,
  HR_Wait,
  HR_Error
};

// Byte counts are 64-bit, so files of 2 GiB and more are counted right. BytesToDownload is 0
// when the server does not tell the file's size. AStatus is DownloadStatus at the moment of
// the event, for handlers that run later on another thread (a queued signal).
using TDownloadStatusEvent =
    std::function<void(TDownloader& Sender, THookSocketReason Reason, int64_t BytesToDownload,
                       int64_t BytesDownloaded, TDownloadStatus AStatus)>;

// After each block received. BytesDownloaded counts the bytes already on disk from an earlier
// transfer. AverageSpeed in KB/s; Hour and Min of the time since the data began to arrive;
// Sec the estimated seconds left (until a speed is known, the elapsed seconds).
using TDownloadMonitorEvent =
    std::function<void(TDownloader& Sender, int64_t BytesToDownload, int64_t BytesDownloaded,
                       double AverageSpeed, uint32_t Hour, uint32_t Min, uint32_t Sec)>;

// Once after each StartDownload, when the request has ended.
using TDownloadAfterEvent = std::function<void(TDownloader& Sender, TDownloadStatus AStatus)>;

enum class TDownloadResult { Completed, Paused, Stopped, Failed };

// How one transfer ended.
struct TDownloadOutcome {
  TDownloadResult Result = TDownloadResult::Failed;
  std::string FileName;  // the final file's path (whether or not it arrived); empty when the
                         // row had no usable file name
  std::string Reason;    // why it did not complete; empty when it did
};
