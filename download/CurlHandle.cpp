/*
 * Wraps one libcurl easy handle; constructing it first runs libcurl's global setup, once per
 * process.
 */
#include "CurlHandle.h"

#include <mutex>

#include "EDownloadError.h"

TCurlHandle::TCurlHandle() {
  static std::once_flag initialized;
  std::call_once(initialized, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
  FHandle.reset(curl_easy_init());
  if (!FHandle) throw EDownloadError("libcurl não pôde ser iniciada");
}
