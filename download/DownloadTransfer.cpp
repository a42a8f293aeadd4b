#include "DownloadTransfer.h"

#include <cerrno>
#include <optional>

#include "HttpHeaders.h"
#include "MonitorFigures.h"
#include "text/TextRules.h"

using TClock = std::chrono::steady_clock;

namespace {
// Other programs write on the same disk: its room is asked again after this many bytes.
constexpr int64_t kRoomCheckInterval = int64_t{1} << 20;
}  // namespace

CURLcode TDownloader::TTransfer::Perform(CURL* ACurl) {
  if (FFile.Size() > 0) {
    // Without the validator of its first answer nothing tells which version its bytes are of.
    std::optional<std::string> validator = FFile.Validator();
    if (validator)
      FIfRange = *validator;
    else
      FFile.Truncate();
  }
  FRequestedFrom = FFile.Size();
  if (FRequestedFrom > 0) {
    curl_easy_setopt(ACurl, CURLOPT_RANGE, (std::to_string(FRequestedFrom) + "-").c_str());
    FHeaders.reset(curl_slist_append(nullptr, ("If-Range: " + FIfRange).c_str()));
    curl_easy_setopt(ACurl, CURLOPT_HTTPHEADER, FHeaders.get());
  }
  curl_easy_setopt(ACurl, CURLOPT_HEADERFUNCTION, &TTransfer::OnHeader);
  curl_easy_setopt(ACurl, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(ACurl, CURLOPT_WRITEFUNCTION, &TTransfer::OnWrite);
  curl_easy_setopt(ACurl, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(ACurl, CURLOPT_XFERINFOFUNCTION, &TTransfer::OnProgress);
  curl_easy_setopt(ACurl, CURLOPT_XFERINFODATA, this);
  curl_easy_setopt(ACurl, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(ACurl, CURLOPT_PREREQFUNCTION, &TTransfer::OnConnected);
  curl_easy_setopt(ACurl, CURLOPT_PREREQDATA, this);
  curl_easy_setopt(ACurl, CURLOPT_ERRORBUFFER, FErrorBuffer);
  FLastActivity = TClock::now();
  CURLcode code = curl_easy_perform(ACurl);
  curl_easy_setopt(ACurl, CURLOPT_ERRORBUFFER, nullptr);
  curl_easy_setopt(ACurl, CURLOPT_HTTPHEADER, nullptr);
  return code;
}

// libcurl is C: nothing may be thrown through it. Each callback keeps what an event handler
// raised for StartDownload to rethrow once libcurl has returned, and ends the request.

size_t TDownloader::TTransfer::OnHeader(char* AData, size_t ASize, size_t ACount, void* AThis) {
  auto* self = static_cast<TTransfer*>(AThis);
  try {
    return self->HeaderLine(std::string(AData, ASize * ACount)) ? ASize * ACount : 0;
  } catch (...) {
    self->FError = std::current_exception();
    return 0;
  }
}

size_t TDownloader::TTransfer::OnWrite(char* AData, size_t ASize, size_t ACount, void* AThis) {
  auto* self = static_cast<TTransfer*>(AThis);
  try {
    return self->Block(AData, ASize * ACount) ? ASize * ACount : 0;
  } catch (...) {
    self->FError = std::current_exception();
    return 0;
  }
}

int TDownloader::TTransfer::OnProgress(void* AThis, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  // Called about once a second even when nothing arrives: Pause and Stop need no next block,
  // and a server that has gone silent runs into the time-out.
  auto* self = static_cast<TTransfer*>(AThis);
  if (self->ShouldEnd()) {
    self->FInterrupted = true;
    return 1;
  }
  auto idle = std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - self->FLastActivity);
  if (idle.count() > self->FOwner.FTimeOut) {
    self->FTimedOut = true;
    return 1;
  }
  return 0;
}

int TDownloader::TTransfer::OnConnected(void* AThis, char*, char*, int, int) {
  auto* self = static_cast<TTransfer*>(AThis);
  self->FConnected = true;
  try {
    self->FOwner.RaiseStatus(HR_Connect, 0, 0);
    return CURL_PREREQFUNC_OK;
  } catch (...) {
    self->FError = std::current_exception();
    return CURL_PREREQFUNC_ABORT;
  }
}

bool TDownloader::TTransfer::ShouldEnd() const {
  TDownloadStatus status = FOwner.DownloadStatus();
  return status == stPause || status == stStop || FOwner.InterruptRequested();
}

bool TDownloader::TTransfer::HeaderLine(const std::string& ALine) {
  FLastActivity = TClock::now();
  if (auto status = ParseStatusLine(ALine)) {
    // Each answer (a redirect, a 100 Continue, the final one) brings its own header.
    FHttpStatus = *status;
    FContentRange.clear();
    FContentLength = -1;
    FETag.clear();
    FLastModified.clear();
    FHasLocation = false;
    return true;
  }
  if (Trim(ALine).empty()) return HeaderComplete();
  auto header = SplitHeaderLine(ALine);
  if (!header) return true;
  if (SameText(header->first, "Content-Range")) {
    FContentRange = header->second;
  } else if (SameText(header->first, "Content-Length")) {
    FContentLength = std::strtoll(header->second.c_str(), nullptr, 10);
  } else if (SameText(header->first, "ETag")) {
    FETag = header->second;
  } else if (SameText(header->first, "Last-Modified")) {
    FLastModified = header->second;
  } else if (SameText(header->first, "Location")) {
    FHasLocation = !header->second.empty();
    FLocation = header->second;
  }
  return true;
}

bool TDownloader::TTransfer::HeaderComplete() {
  if (FHttpStatus < 200) return true;
  if (FHttpStatus >= 300 && FHttpStatus < 400 && FHasLocation) {
    FConnected = false;  // until the request it is followed to has its connection
    return true;
  }
  const int64_t onDisk = FFile.Size();
  if (FHttpStatus == 200) {
    // Without range support the server sends the whole file: it replaces the partial one.
    if (onDisk > 0) FFile.Truncate();
    return Accept(FContentLength);
  }
  if (FHttpStatus == 206) {
    auto range = ParseContentRange(FContentRange);
    if (range && range->First == onDisk && (onDisk == 0 || SameVersion()))
      return Accept(range->Total >= 0 ? range->Total
                                      : (FContentLength >= 0 ? onDisk + FContentLength : -1));
    if (range && range->First == 0) {
      FFile.Truncate();
      return Accept(range->Total >= 0 ? range->Total : FContentLength);
    }
    FFile.Truncate();
    FVerdict = TVerdict::Restart;
    return false;
  }
  if (FHttpStatus == 416 && FRequestedFrom > 0) {
    auto range = ParseContentRange(FContentRange);
    // Whole only if it is the version asked about: a server that ignores If-Range would say
    // the same of another version of the same size.
    if (range && range->Total == onDisk && SameVersion()) {
      FVerdict = TVerdict::AlreadyComplete;
      FTotal = onDisk;
      FTotalKnown = true;
      FOnDisk = onDisk;
    } else {
      FFile.Truncate();
      FVerdict = TVerdict::Restart;
    }
    return false;
  }
  FVerdict = TVerdict::ErrorAnswer;
  return false;
}

std::string TDownloader::TTransfer::AnswerValidator() const {
  if (!FETag.empty() && FETag.rfind("W/", 0) != 0) return FETag;
  return FLastModified;
}

bool TDownloader::TTransfer::SameVersion() const {
  // A server that honours If-Range answers another version with 200; one that does not, or
  // sends no validator at all, proves nothing, and the part is not taken.
  return !FIfRange.empty() && (FIfRange == FETag || FIfRange == FLastModified);
}

bool TDownloader::TTransfer::Accept(int64_t ATotal) {
  FVerdict = TVerdict::Accepted;
  FTotalKnown = ATotal >= 0;
  FTotal = FTotalKnown ? ATotal : 0;
  FOnDisk = FFile.Size();
  FReceived = 0;
  FDataStart = TClock::now();
  FRoom = FFile.RoomLeft();
  FRoomCheckedAt = 0;
  // A file that cannot fit is not begun: its first part would only take the disk's room.
  if (FTotalKnown && FRoom >= 0 && FTotal - FOnDisk > FRoom) {
    FOverrun = TOverrun::DiskSpace;
    return false;
  }
  // The file begins with this answer: a later transfer continues it only from this version.
  if (FOnDisk == 0) FFile.KeepValidator(AnswerValidator());
  FOwner.RaiseStatus(HR_ReadCount, FTotal, FOnDisk);
  return true;
}

bool TDownloader::TTransfer::HasRoomFor(size_t ASize) {
  const auto size = static_cast<int64_t>(ASize);
  if (FRoom >= 0 && (size > FRoom || FReceived - FRoomCheckedAt >= kRoomCheckInterval)) {
    FRoom = FFile.RoomLeft();
    FRoomCheckedAt = FReceived;
  }
  return FRoom < 0 || size <= FRoom;
}

bool TDownloader::TTransfer::Block(const char* AData, size_t ASize) {
  FLastActivity = TClock::now();
  // The body of an answer that is not the file's (a followed redirect's) is dropped.
  if (FVerdict != TVerdict::Accepted) return true;
  // A body without a length (or with a false one) could otherwise go on until the disk is full.
  if (FTotalKnown && BytesDownloaded() + static_cast<int64_t>(ASize) > FTotal) {
    FOverrun = TOverrun::AnnouncedSize;
    return false;
  }
  if (!HasRoomFor(ASize)) {
    FOverrun = TOverrun::DiskSpace;
    return false;
  }
  if (!FFile.Append(AData, ASize)) {
    FWriteFailed = true;
    FWriteErrno = errno;
    return false;
  }
  FReceived += static_cast<int64_t>(ASize);
  if (FRoom >= 0) FRoom -= static_cast<int64_t>(ASize);
  if (FOwner.FOnHookMonitor) {
    double seconds = std::chrono::duration<double>(FLastActivity - FDataStart).count();
    TMonitorFigures figures = ComputeMonitorFigures(FTotal, BytesDownloaded(), FReceived, seconds);
    FOwner.FOnHookMonitor(FOwner, FTotal, BytesDownloaded(), figures.AverageSpeed, figures.Hour,
                          figures.Min, figures.Sec);
  }
  if (ShouldEnd()) {
    FInterrupted = true;
    return false;
  }
  return true;
}
