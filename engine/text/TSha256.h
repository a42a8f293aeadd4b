#pragma once

#include <cstddef>
#include <string>
#include <string_view>

struct evp_md_ctx_st;

// A SHA-256 digest of bytes fed in any number of pieces.
class TSha256 {
 public:
  // Raises std::runtime_error when the library offers no SHA-256.
  TSha256();
  ~TSha256();
  TSha256(const TSha256&) = delete;
  TSha256& operator=(const TSha256&) = delete;

  void Update(const void* AData, size_t ASize);
  void Update(std::string_view ABytes) { Update(ABytes.data(), ABytes.size()); }
  // The digest of everything fed so far, in lower-case hexadecimal; ends the digest.
  std::string Hex();

 private:
  evp_md_ctx_st* FContext;
};
