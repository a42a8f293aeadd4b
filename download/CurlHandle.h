#pragma once

#include <curl/curl.h>

#include <memory>

// One libcurl easy handle, kept across transfers so that rows on the same server reuse their
// connection. libcurl's global state is set up once, before the first handle.
class TCurlHandle {
 public:
  TCurlHandle();
  CURL* Get() const { return FHandle.get(); }
  // Back to libcurl's default options; open connections stay for reuse.
  void Reset() { curl_easy_reset(FHandle.get()); }

 private:
  struct TCleanup {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
  };
  std::unique_ptr<CURL, TCleanup> FHandle;
};
