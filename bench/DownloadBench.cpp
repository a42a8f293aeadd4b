// One large file from a local HTTP server: wall time and CPU time of TDownloader (with the
// receive buffer at libcurl's default and at the window's 65536 bytes) beside the curl tool's
// "curl -s -o", in the same run, each three times in turn.
// Usage: bench_download [MEGABYTES]   (default 500)

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "BenchSupport.h"
#include "FileServer.h"
#include "TDownloader.h"

namespace {

// Both values are in seconds.
struct TCost {
  double Wall = 0;
  double Cpu = 0;  // user + system
};

double Seconds(const timeval& time) { return static_cast<double>(time.tv_sec) + time.tv_usec / 1e6; }

// main passes 0 for the default-buffer case and 65536 for the window case.
TCost Ours(const std::string& url, const std::string& folder, int buffer) {
  TDownloader download;
  download.SetProtocolo(TProtocolo::protHTTP);
  download.SetDownloadDest(folder);
  download.SetDownloadNomeArq("ours.bin");
  download.SetDownloadUrl(url);
  download.SetSizeRecvBuffer(buffer);
  // Wall and CPU are sampled around StartDownload only, so the setter calls are not counted.
  auto start = std::chrono::steady_clock::now();
  double cpu = bench::ThreadCpuSeconds();
  TDownloadOutcome outcome = download.StartDownload();
  TCost cost{bench::SecondsSince(start), bench::ThreadCpuSeconds() - cpu};
  if (outcome.Result != TDownloadResult::Completed) {
    std::fprintf(stderr, "download failed: %s\n", outcome.Reason.c_str());
    std::exit(1);
  }
  // Removing the file keeps rounds from accumulating large files in the scratch folder.
  std::filesystem::remove(folder + "ours.bin");
  return cost;
}

TCost CurlTool(const std::string& url, const std::string& folder) {
  std::string output = folder + "curl.bin";
  auto start = std::chrono::steady_clock::now();
  // The child runs the curl tool; if exec fails, _exit(127) turns up as a nonzero status below.
  pid_t pid = fork();
  if (pid == 0) {
    execlp("curl", "curl", "-s", "-o", output.c_str(), url.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  rusage usage{};
  // wait4 fills usage with the child's own resource use, so CPU is curl's user plus system time,
  // not this process's.
  wait4(pid, &status, 0, &usage);
  TCost cost{bench::SecondsSince(start), Seconds(usage.ru_utime) + Seconds(usage.ru_stime)};
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "curl failed\n");
    std::exit(1);
  }
  std::filesystem::remove(output);
  return cost;
}

// With three runs the sorted middle index is 1. Wall and CPU medians are taken separately, so they
// may come from different runs.
TCost Median(std::vector<TCost> costs) {
  auto middle = [](std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
  };
  std::vector<double> wall, cpu;
  for (const auto& cost : costs) wall.push_back(cost.Wall), cpu.push_back(cost.Cpu);
  return {middle(wall), middle(cpu)};
}

}  // namespace

int main(int argc, char** argv) {
  size_t megabytes = argc > 1 ? std::stoul(argv[1]) : 500;
  bench::TScratch scratch;
  bench::MakeRandomFile(scratch.File("big.bin"), megabytes);
  // The server serves the scratch folder, whose File("") ends in a slash as the handler's path
  // join needs.
  bench::TFileServer server(scratch.File(""));
  const std::string url = server.Url("big.bin");

  std::vector<TCost> defaultBuffer, windowBuffer, curl;
  // The three variants take turns each round, so drift on the machine affects all of them alike.
  for (int round = 0; round < 3; ++round) {
    defaultBuffer.push_back(Ours(url, scratch.File(""), 0));
    windowBuffer.push_back(Ours(url, scratch.File(""), 65536));
    curl.push_back(CurlTool(url, scratch.File("")));
  }
  auto print = [&](const char* label, const TCost& cost, const TCost& base) {
    std::printf("  %-28s wall %6.2f s (%5.0f MB/s)  cpu %5.2f s   wall x%.2f  cpu x%.2f\n", label, cost.Wall,
                megabytes / cost.Wall, cost.Cpu, cost.Wall / base.Wall, cost.Cpu / base.Cpu);
  };
  TCost base = Median(curl);
  std::printf("file %zu MB from 127.0.0.1, median of 3 (ratios against curl -o)\n", megabytes);
  print("curl -s -o", base, base);
  print("TDownloader, buffer default", Median(defaultBuffer), base);
  print("TDownloader, buffer 65536", Median(windowBuffer), base);
  return 0;
}
