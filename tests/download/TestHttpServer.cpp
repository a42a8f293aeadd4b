/*
 * A loopback HTTP or HTTPS server for download tests that serves in-memory files and misbehaves on
 * request. Each stored file gets a version from a shared counter, and its ETag and Last-Modified
 * are derived from that version. Query parameters on a request select the validators sent, faulty
 * ranges, pacing, a hold point or a body with no length. One mutex and condition variable are
 * shared between handlers on the server thread and the test thread. They guard the file table, the
 * request log and the hold/release handshake: WaitUntilHolding, then ReleaseHold. The destructor
 * raises a stop flag that frees every waiting handler.
 */
#include "TestHttpServer.h"

#include <httplib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <stdexcept>

namespace testsupport {

namespace {

// "bytes=N-" (the only form the downloader sends); -1 without one.
long long RangeStart(const std::string& AHeader) {
  // A prefix test; atoll stops at the '-', so "bytes=100-" gives 100.
  if (AHeader.rfind("bytes=", 0) != 0) return -1;
  return std::atoll(AHeader.c_str() + 6);
}

std::string ETagOf(int AVersion) { return "\"version-" + std::to_string(AVersion) + "\""; }

std::string LastModifiedOf(int AVersion) {
  char date[64];
  // The version becomes a time of day on a fixed date, e.g. version 3725 gives 01:02:05; the hour
  // wraps modulo 24.
  std::snprintf(date, sizeof date, "Mon, 01 Jan 2024 %02d:%02d:%02d GMT", AVersion / 3600 % 24,
                AVersion / 60 % 60, AVersion % 60);
  return date;
}

}  // namespace

std::string TestBytes(size_t ASize, unsigned ASeed) {
  // The same size and seed always give the same bytes, so tests can rebuild the expected content.
  std::mt19937 random(ASeed);
  std::string bytes(ASize, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random() & 0xFF);
  return bytes;
}

TTestHttpServer::TTestHttpServer(TScheme AScheme) {
  if (AScheme == TScheme::Https) {
    // The certificate is kept in a member because the SSL server is given only its file paths.
    FCertificate = std::make_unique<TTestCertificate>();
    FServer = std::make_unique<httplib::SSLServer>(FCertificate->CertificateFile().c_str(),
                                                   FCertificate->KeyFile().c_str());
  } else {
    FServer = std::make_unique<httplib::Server>();
  }
  Route();
  // A non-positive port is taken as failure.
  int port = FServer->bind_to_any_port("127.0.0.1");
  if (port <= 0) throw std::runtime_error("the test server found no free port");
  FBase = std::string(AScheme == TScheme::Https ? "https" : "http") + "://127.0.0.1:" + std::to_string(port);
  FThread = std::thread([this] { FServer->listen_after_bind(); });
  // The socket already listens; waiting for the accept loop keeps stop() from racing its start.
  while (!FServer->is_running()) std::this_thread::yield();
}

TTestHttpServer::~TTestHttpServer() {
  {
    std::lock_guard<std::mutex> lock(FMutex);
    // The flag is set under the lock before notifying, so handlers blocked in WaitForRelease or
    // Pause wake and return false. Otherwise stop() and join could hang on a held response.
    FStopping = true;
  }
  FChanged.notify_all();
  FServer->stop();
  FThread.join();
}

void TTestHttpServer::AddFile(const std::string& AName, std::string AContent) {
  std::lock_guard<std::mutex> lock(FMutex);
  // Replacing a file also takes a new version, so its ETag and Last-Modified change.
  FFiles[AName] = {std::move(AContent), ++FVersions};
}

std::string TTestHttpServer::ETag(const std::string& AName) const {
  std::lock_guard<std::mutex> lock(FMutex);
  // at throws for a name never added.
  return ETagOf(FFiles.at(AName).Version);
}

std::string TTestHttpServer::LastModified(const std::string& AName) const {
  std::lock_guard<std::mutex> lock(FMutex);
  return LastModifiedOf(FFiles.at(AName).Version);
}

std::string TTestHttpServer::Url(const std::string& APath) const { return FBase + APath; }

void TTestHttpServer::ReleaseHold() {
  {
    std::lock_guard<std::mutex> lock(FMutex);
    // Never reset, so any later hold passes at once.
    FReleased = true;
  }
  FChanged.notify_all();
}

void TTestHttpServer::WaitUntilHolding() {
  std::unique_lock<std::mutex> lock(FMutex);
  FChanged.wait(lock, [this] { return FHolding > 0 || FStopping; });
}

bool TTestHttpServer::WaitForRelease() {
  std::unique_lock<std::mutex> lock(FMutex);
  // Runs on the server thread; counting itself as holding lets WaitUntilHolding return, and false
  // on shutdown makes the provider abort.
  ++FHolding;
  FChanged.notify_all();
  FChanged.wait(lock, [this] { return FReleased || FStopping; });
  --FHolding;
  return !FStopping;
}

bool TTestHttpServer::Pause(std::chrono::milliseconds ATime) {
  std::unique_lock<std::mutex> lock(FMutex);
  // The predicate result is true only on shutdown, so this returns true when the full pause
  // elapsed.
  return !FChanged.wait_for(lock, ATime, [this] { return FStopping; });
}

std::vector<TTestHttpServer::TRequest> TTestHttpServer::Requests() const {
  std::lock_guard<std::mutex> lock(FMutex);
  return FRequests;
}

std::string TTestHttpServer::CertificateFile() const {
  return FCertificate ? FCertificate->CertificateFile() : "";
}

void TTestHttpServer::Route() {
  FServer->Get("/away/?", [](const httplib::Request& request, httplib::Response& response) {
    response.set_redirect(request.get_param_value("to"), 302);
  });
  FServer->Get("/redirect/(.*)", [](const httplib::Request& request, httplib::Response& response) {
    std::string query;
    // Parsed parameters are re-appended so test options survive the redirect to /files/.
    for (const auto& [key, value] : request.params) query += (query.empty() ? "?" : "&") + key + "=" + value;
    response.set_redirect("/files/" + std::string(request.matches[1]) + query, 302);
  });
  FServer->Get("/files/(.*)", [this](const httplib::Request& request, httplib::Response& response) {
    Serve(request.matches[1], request, response);
  });
  FServer->Get("/get/", [this](const httplib::Request& request, httplib::Response& response) {
    Serve(request.get_param_value("file"), request, response);
  });
}

void TTestHttpServer::Serve(const std::string& AName, const httplib::Request& request,
                            httplib::Response& response) {
  // This server answers ranges itself, the right way and the wrong ways the tests need, so
  // the library's own range handling must not rework the answer.
  const_cast<httplib::Request&>(request).ranges.clear();
  std::string content;
  int version = 0;
  {
    std::lock_guard<std::mutex> lock(FMutex);
    // Logged before the lookup, so 404 requests are recorded too.
    FRequests.push_back({request.path, request.get_header_value("Range"), request.remote_port,
                         request.get_header_value("If-Range")});
    auto file = FFiles.find(AName);
    if (file == FFiles.end()) {
      response.status = 404;
      response.set_content("<html><body>404 Not Found</body></html>", "text/html");
      return;
    }
    content = file->second.Content;
    version = file->second.Version;
  }
  const std::string validator = request.get_param_value("validator");
  const std::string etag = validator == "weak" ? "W/" + ETagOf(version) : ETagOf(version);
  // No validator sends both headers; "weak" sends only a weak ETag; "modified" sends only the
  // date; any other value sends neither.
  const bool sendsETag = validator.empty() || validator == "weak";
  const bool sendsDate = validator.empty() || validator == "modified";
  if (sendsETag) response.set_header("ETag", etag);
  if (sendsDate) response.set_header("Last-Modified", LastModifiedOf(version));
  const long long size = static_cast<long long>(content.size());
  long long start = request.has_param("norange") ? -1 : RangeStart(request.get_header_value("Range"));
  const std::string ifRange = request.get_header_value("If-Range");
  // A weak ETag never counts as a match.
  const bool sameVersion = (sendsETag && ifRange == etag && validator != "weak") ||
                           (sendsDate && ifRange == LastModifiedOf(version));
  // A mismatched If-Range falls back to the full 200 body unless ifrange=ignore.
  if (!ifRange.empty() && !sameVersion && request.get_param_value("ifrange") != "ignore") start = -1;
  long long from = 0;
  response.status = 200;
  if (start >= 0 && start >= size) {
    response.status = 416;
    response.set_header("Content-Range", "bytes */" + std::to_string(size));
    return;
  }
  std::string body = content;
  if (start >= 0) {
    // badrange answers from half the asked offset while still claiming 206, e.g. 100 becomes
    // "bytes 50-199/200".
    from = request.has_param("badrange") ? start / 2 : start;
    long long last = size - 1;
    if (request.has_param("short"))
      last = std::min(last, from + std::atoll(request.get_param_value("short").c_str()) - 1);
    body = content.substr(static_cast<size_t>(from), static_cast<size_t>(last - from + 1));
    response.status = 206;
    response.set_header("Content-Range", "bytes " + std::to_string(from) + "-" +
                                             std::to_string(last) + "/" + std::to_string(size));
  }
  if (request.has_param("name"))
    response.set_header("Content-Disposition", "attachment; filename=\"" + request.get_param_value("name") + "\"");
  if (request.has_param("overlong") || request.has_param("endless")) {
    ServeWithoutLength(request, response, body);
    return;
  }
  const bool slow = request.has_param("slow");
  const auto trickle =
      std::chrono::milliseconds(std::atoll(request.get_param_value("trickle").c_str()));
  const long long hold =
      request.has_param("hold") ? std::atoll(request.get_param_value("hold").c_str()) : -1;
  response.set_content_provider(
      body.size(), "application/octet-stream",
      [this, body, slow, hold, trickle, held = false](size_t offset, size_t length,
                                                      httplib::DataSink& sink) mutable {
        size_t block = std::min<size_t>(length, slow ? 4096 : 65536);
        if (trickle.count() > 0) {
          // Trickle sends one byte per call and pauses before each byte after the first; false on
          // shutdown ends the response.
          if (offset > 0 && !Pause(trickle)) return false;
          block = 1;
        }
        if (hold >= 0 && !held) {
          if (offset >= static_cast<size_t>(hold)) {
            held = true;
            if (!WaitForRelease()) return false;
          } else {
            // Writes are trimmed to end exactly at the hold offset; with hold 1000 the first block
            // is 1000 bytes and the next call waits.
            block = std::min<size_t>(block, static_cast<size_t>(hold) - offset);
          }
        }
        if (slow) std::this_thread::sleep_for(std::chrono::milliseconds(2));  // pacing, not a wait
        return sink.write(body.data() + offset, block);
      });
}

void TTestHttpServer::ServeWithoutLength(const httplib::Request& request,
                                         httplib::Response& response, const std::string& ABody) {
  // Chunked: nothing in the header tells the client where the body ends.
  std::string body = ABody;
  const bool overlong = request.has_param("overlong");
  if (overlong)
    body +=
        TestBytes(static_cast<size_t>(std::atoll(request.get_param_value("overlong").c_str())), 99);
  const long long limit = overlong ? static_cast<long long>(body.size()) : kEndlessLimit;
  response.set_chunked_content_provider(
      "application/octet-stream", [body, limit](size_t offset, httplib::DataSink& sink) {
        // An empty body ends at once, which also keeps the modulo below from dividing by zero.
        if (static_cast<long long>(offset) >= limit || body.empty()) {
          sink.done();
          return true;
        }
        // The body repeats from offset modulo its size; each block stops at the body's end, 64
        // KiB, or the limit.
        const size_t at = offset % body.size();
        const size_t block =
            std::min<size_t>({body.size() - at, 65536, static_cast<size_t>(limit) - offset});
        return sink.write(body.data() + at, block);
      });
}

}  // namespace testsupport
