/*
 * Serves a folder over HTTP with cpp-httplib on a thread of its own. The GET handler records each
 * request and the client's remote port under FMutex, which Requests and Connections read from
 * other threads. The response streams the file through a content provider that reads at the
 * requested offset. The constructor waits until the server runs, and the destructor stops and
 * joins it.
 */
#include "FileServer.h"

#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <vector>

namespace bench {

TFileServer::TFileServer(const std::string& folder) : FServer(std::make_unique<httplib::Server>()) {
  // The regex capture is the path after the first slash, appended directly to folder, so folder
  // must end in a slash.
  FServer->Get("/(.*)", [this, folder](const httplib::Request& request, httplib::Response& response) {
    {
      std::lock_guard<std::mutex> lock(FMutex);
      ++FRequests;
      FRemotePorts.insert(request.remote_port);
    }
    std::string path = folder + std::string(request.matches[1]);
    // The shared_ptr lets the stream live inside the provider after the handler returns.
    auto file = std::make_shared<std::ifstream>(path, std::ios::binary);
    response.set_content_provider(std::filesystem::file_size(path), "application/octet-stream",
                                  [file](size_t offset, size_t length, httplib::DataSink& sink) {
                                    // At most 65536 bytes are written per call; httplib calls
                                    // again at a later offset for the rest.
                                    std::vector<char> buffer(std::min<size_t>(length, 65536));
                                    file->seekg(static_cast<std::streamoff>(offset));
                                    file->read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
                                    return sink.write(buffer.data(), buffer.size());
                                  });
  });
  // bind_to_any_port takes a free port chosen by the system, which Port() and Url() report.
  FPort = FServer->bind_to_any_port("127.0.0.1");
  FThread = std::thread([this] { FServer->listen_after_bind(); });
  while (!FServer->is_running()) std::this_thread::yield();
}

TFileServer::~TFileServer() {
  // stop makes listen_after_bind return, so the join below cannot wait forever.
  FServer->stop();
  FThread.join();
}

std::string TFileServer::Url(const std::string& name) const {
  return "http://127.0.0.1:" + std::to_string(FPort) + "/" + name;
}

size_t TFileServer::Requests() const {
  std::lock_guard<std::mutex> lock(FMutex);
  return FRequests;
}

// Connections counts distinct remote ports, so a kept-alive connection serving many requests
// counts once.
size_t TFileServer::Connections() const {
  std::lock_guard<std::mutex> lock(FMutex);
  return FRemotePorts.size();
}

}  // namespace bench
