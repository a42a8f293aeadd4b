#pragma once

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "TestCertificate.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}

namespace testsupport {

// A real HTTP (or HTTPS, with a self-signed certificate) server on 127.0.0.1 and a free port,
// run on a thread of the test and stopped by the destructor, also when the test fails.
//
//   /files/NAME      the file, answering "Range: bytes=N-" with 206 (416 past the end)
//   /redirect/NAME   302 to /files/NAME with the same query
//   /away/?to=URL    302 to any address (another server, another scheme); URL percent-encoded
//   /get/?file=NAME  as /files/NAME, for an address whose path names no file
//   anything else    404 with an error page
//
// Query options of /files/NAME and /get/: norange=1 ignores ranges (always 200, whole file);
// badrange=1 answers a range with a 206 that starts elsewhere; slow=1 sends 4 KB blocks with a
// short pause between them; hold=N sends N bytes of the answer and then waits for ReleaseHold;
// trickle=MS sends one byte every MS milliseconds;
// name=X adds "Content-Disposition: attachment; filename=X".
//
// Answers that break their word, also as query options: short=N answers a range with a 206
// that covers only N bytes but announces the file's whole size; overlong=N sends N bytes more
// than the header announces; endless=1 sends the file's bytes over and over (up to 1 GiB, so
// that it ends by itself). The last two send no Content-Length.
//
// Each version of a file (each AddFile) has its validators, sent with every answer about it:
// an ETag and a Last-Modified date (validator=modified sends the date only, validator=weak a
// weak ETag only, validator=none neither). A range asked for with an If-Range that is not the
// file's validator gets the whole file (200), unless ifrange=ignore, which serves the range
// whatever the If-Range says.
class TTestHttpServer {
 public:
  enum class TScheme { Http, Https };
  explicit TTestHttpServer(TScheme AScheme = TScheme::Http);
  ~TTestHttpServer();
  TTestHttpServer(const TTestHttpServer&) = delete;
  TTestHttpServer& operator=(const TTestHttpServer&) = delete;

  void AddFile(const std::string& AName, std::string AContent);
  // The validators of the file's version as it stands now.
  std::string ETag(const std::string& AName) const;
  std::string LastModified(const std::string& AName) const;
  // "http://127.0.0.1:PORT" followed by the path.
  std::string Url(const std::string& APath) const;
  // The file of the certificate an HTTPS server shows, for a client that is to trust it.
  std::string CertificateFile() const;

  // Lets every held answer go on (for good: later ones are not held).
  void ReleaseHold();
  // Blocks until an answer has sent its held bytes and waits.
  void WaitUntilHolding();

  struct TRequest {
    std::string Path;
    std::string Range;    // the Range header, empty without one
    int RemotePort;       // one per connection
    std::string IfRange;  // the If-Range header, empty without one
  };
  std::vector<TRequest> Requests() const;

 private:
  void Route();
  void Serve(const std::string& AName, const httplib::Request& request, httplib::Response& response);
  void ServeWithoutLength(const httplib::Request& request, httplib::Response& response,
                          const std::string& ABody);
  bool WaitForRelease();
  // Waits the time unless the server stops meanwhile; false when it does.
  bool Pause(std::chrono::milliseconds ATime);

  static constexpr long long kEndlessLimit = 1LL << 30;

  std::unique_ptr<TTestCertificate> FCertificate;
  std::unique_ptr<httplib::Server> FServer;
  std::thread FThread;
  std::string FBase;
  mutable std::mutex FMutex;
  std::condition_variable FChanged;
  struct TFile {
    std::string Content;
    int Version = 0;
  };
  std::map<std::string, TFile> FFiles;
  int FVersions = 0;
  std::vector<TRequest> FRequests;
  bool FReleased = false;
  bool FStopping = false;
  int FHolding = 0;
};

// Deterministic bytes of a given size, different for each seed.
std::string TestBytes(size_t ASize, unsigned ASeed = 1);

}  // namespace testsupport
