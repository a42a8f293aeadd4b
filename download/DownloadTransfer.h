#pragma once

#include <curl/curl.h>

#include <chrono>
#include <exception>
#include <memory>
#include <string>

#include "TDownloader.h"
#include "TPartialFile.h"

// One request of a transfer, as libcurl's callbacks see it. It decides, when an answer's
// header is complete, what the answer's body is worth to the partial file, writes only what
// belongs to the file, raises the events and ends the request when Pause, Stop, the interrupt
// flag or the time-out says so, and before the file would grow past the size the answer
// announced or past the room left on its disk.
//
// A partial file is continued only from the version of the file its bytes began with: the
// request carries the validator kept beside it (If-Range), and a part of another version is
// never appended. A partial file without a validator is started again from its first byte.
class TDownloader::TTransfer {
 public:
  enum class TVerdict {
    Pending,          // no final answer yet (or a redirect that is followed)
    Accepted,         // 200 or 206 whose body continues the partial file
    AlreadyComplete,  // 416: the partial file already holds the whole file
    Restart,          // the answer does not fit the partial file (another place, another
                      // version), now emptied: ask again, whole
    ErrorAnswer       // any other answer: nothing of it is written
  };

  // Why the request was ended before its answer did.
  enum class TOverrun {
    None,
    AnnouncedSize,  // the body goes on past the file size its header announced
    DiskSpace       // the file would take the room its disk keeps in reserve
  };

  TTransfer(TDownloader& AOwner, TPartialFile& AFile) : FOwner(AOwner), FFile(AFile) {}

  // Sets this request's callbacks on a configured handle and runs it.
  CURLcode Perform(CURL* ACurl);

  TVerdict Verdict() const { return FVerdict; }
  int HttpStatus() const { return FHttpStatus; }
  // The file's whole size as the answer announced it; 0 when it did not (TotalKnown false).
  int64_t BytesToDownload() const { return FTotal; }
  bool TotalKnown() const { return FTotalKnown; }
  int64_t BytesDownloaded() const { return FOnDisk + FReceived; }
  bool Interrupted() const { return FInterrupted; }
  bool TimedOut() const { return FTimedOut; }
  // The connection to the server (the last one, after redirects) was made.
  bool Connected() const { return FConnected; }
  // Where the last redirect pointed; empty when there was none.
  const std::string& Location() const { return FLocation; }
  bool WriteFailed() const { return FWriteFailed; }
  int WriteErrno() const { return FWriteErrno; }
  TOverrun Overrun() const { return FOverrun; }
  // An exception an event handler raised inside a callback, for the caller to rethrow.
  const std::exception_ptr& Error() const { return FError; }
  const char* CurlErrorText() const { return FErrorBuffer; }

 private:
  static size_t OnHeader(char* AData, size_t ASize, size_t ACount, void* AThis);
  static size_t OnWrite(char* AData, size_t ASize, size_t ACount, void* AThis);
  static int OnProgress(void* AThis, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
  static int OnConnected(void* AThis, char*, char*, int, int);

  // False ends the request.
  bool HeaderLine(const std::string& ALine);
  bool HeaderComplete();
  bool Block(const char* AData, size_t ASize);
  bool ShouldEnd() const;
  // ATotal -1: the answer does not say. False when the file cannot fit on its disk.
  bool Accept(int64_t ATotal);
  bool HasRoomFor(size_t ASize);

  // The validator of the answer whose header is complete: its ETag unless weak (If-Range
  // takes no weak one), else its Last-Modified; empty when it has neither.
  std::string AnswerValidator() const;
  // A part that continues the partial file must come from the version the file began with.
  bool SameVersion() const;

  struct TFreeList {
    void operator()(curl_slist* AList) const { curl_slist_free_all(AList); }
  };

  TDownloader& FOwner;
  TPartialFile& FFile;
  int64_t FRequestedFrom = 0;  // the byte the request asked for first
  std::string FIfRange;        // the validator the request carried, when it asked for a range
  std::unique_ptr<curl_slist, TFreeList> FHeaders;
  TVerdict FVerdict = TVerdict::Pending;
  int FHttpStatus = 0;
  std::string FContentRange;
  int64_t FContentLength = -1;
  std::string FETag;
  std::string FLastModified;
  bool FHasLocation = false;
  std::string FLocation;
  int64_t FTotal = 0;
  bool FTotalKnown = false;
  int64_t FOnDisk = 0;    // bytes on disk when the accepted answer began
  int64_t FReceived = 0;  // bytes of the accepted answer written since
  bool FInterrupted = false;
  bool FTimedOut = false;
  bool FConnected = false;
  bool FWriteFailed = false;
  int FWriteErrno = 0;
  TOverrun FOverrun = TOverrun::None;
  int64_t FRoom = -1;          // room left on the disk (-1: unknown), less what was written since
  int64_t FRoomCheckedAt = 0;  // FReceived at the last look at the disk
  std::exception_ptr FError;
  std::chrono::steady_clock::time_point FDataStart;
  std::chrono::steady_clock::time_point FLastActivity;
  char FErrorBuffer[CURL_ERROR_SIZE] = {};
};
