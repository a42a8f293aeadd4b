// A download list of small files through a relay that adds latency: the round trips a list
// costs. TDownloadCommand over the whole list beside the curl tool, once with one process for
// all files (connection reused, as ours) and once with one process per file.
// Usage: bench_download_latency [FILES] [ONE_WAY_MS]   (default 20 files, 20 ms)

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "FileServer.h"
#include "TcpRelay.h"
#include "TDownloadCommand.h"

namespace {

void RunCurl(const std::vector<std::string>& arguments) {
  // store owns the strings so the char pointers in argv stay valid until exec.
  std::vector<std::string> store{"curl", "-s"};
  store.insert(store.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (auto& arg : store) argv.push_back(arg.data());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    // execvp searches PATH; curl's exit code decides success, and any failure ends the benchmark.
    execvp("curl", argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "curl failed\n");
    std::exit(1);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int files = argc > 1 ? std::stoi(argv[1]) : 20;
  const auto delay = std::chrono::milliseconds(argc > 2 ? std::stoi(argv[2]) : 20);
  bench::TScratch scratch;
  // Each file holds 102400 bytes of 'x'.
  std::string body(100 * 1024, 'x');
  for (int i = 0; i < files; ++i) std::ofstream(scratch.File("f" + std::to_string(i))) << body;
  bench::TFileServer server(scratch.File(""));
  // Clients connect to the relay, so every request and every new connection pays the added delay
  // each way.
  testsupport::TTcpRelay relay(server.Port(), delay);
  auto url = [&](int i) { return "http://127.0.0.1:" + std::to_string(relay.Port()) + "/f" + std::to_string(i); };
  // This is in seconds: a 20 ms delay gives 0.04 s, so 2 s of wall time reports as 50 round trips.
  const double roundTrip = 2 * delay.count() / 1000.0;

  auto report = [&](const char* label, double wall, size_t requests, size_t connections) {
    std::printf("  %-30s %6.2f s = %5.1f round trips   %zu requests, %zu connections\n", label, wall,
                wall / roundTrip, requests, connections);
  };
  std::printf("%d files of 100 KB through a relay adding %lld ms each way (round trip %.0f ms)\n", files,
              static_cast<long long>(delay.count()), roundTrip * 1000);

  {
    std::vector<TDownloadRow> rows;
    for (int i = 0; i < files; ++i) rows.push_back({"ours" + std::to_string(i), url(i), scratch.File(""), ""});
    TDownloader downloader;
    TDownloadCommand command(downloader);
    auto start = std::chrono::steady_clock::now();
    TDownloadSummary summary = command.Run(rows);
    double wall = bench::SecondsSince(start);
    if (summary.FailedCount != 0) {
      std::fprintf(stderr, "%s\n", summary.Message.c_str());
      return 1;
    }
    // The server's counters are cumulative and nothing ran before, so the raw values belong to
    // this run alone.
    report("TDownloadCommand", wall, server.Requests(), server.Connections());
  }
  // These snapshots let the curl runs report only their own requests and connections.
  size_t requests = server.Requests(), connections = server.Connections();
  {
    std::vector<std::string> arguments;
    // One curl call takes every -o and URL pair, so it can keep its connection for the following
    // files.
    for (int i = 0; i < files; ++i) arguments.insert(arguments.end(), {"-o", scratch.File("one" + std::to_string(i)), url(i)});
    auto start = std::chrono::steady_clock::now();
    RunCurl(arguments);
    report("curl, one process", bench::SecondsSince(start), server.Requests() - requests,
           server.Connections() - connections);
  }
  // The counters are taken again so the per-file run is measured on its own.
  requests = server.Requests(), connections = server.Connections();
  {
    auto start = std::chrono::steady_clock::now();
    // A new process for each file cannot reuse a connection, so each file pays for a new one.
    for (int i = 0; i < files; ++i) RunCurl({"-o", scratch.File("each" + std::to_string(i)), url(i)});
    report("curl, one process per file", bench::SecondsSince(start), server.Requests() - requests,
           server.Connections() - connections);
  }
  return 0;
}
