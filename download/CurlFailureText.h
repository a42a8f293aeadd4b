#pragma once

#include <curl/curl.h>

#include <string>

// Why a request that got no answer failed, in the words of the download rows (Portuguese,
// naming the server as the address gives it): its name not found, nothing answering at its
// port, its certificate refused, the secure connection failed, the connection dropped.
// Other failures keep libcurl's own text (ACurlText, else the code's).
std::string CurlFailureText(CURLcode ACode, const std::string& ACurlText, const std::string& AUrl);
