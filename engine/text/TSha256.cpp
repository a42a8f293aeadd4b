/*
 * Computes a SHA-256 digest through an OpenSSL digest context that the constructor creates and
 * initialises, Update feeds and Hex finishes.
 */
#include "text/TSha256.h"

#include <openssl/evp.h>

#include <stdexcept>

TSha256::TSha256() : FContext(EVP_MD_CTX_new()) {
  if (!FContext || EVP_DigestInit_ex(FContext, EVP_sha256(), nullptr) != 1) {
    // Freeing a null context is allowed, so this one call covers both failures.
    EVP_MD_CTX_free(FContext);
    throw std::runtime_error("SHA-256 indisponivel");
  }
}

TSha256::~TSha256() {
  EVP_MD_CTX_free(FContext);
}

void TSha256::Update(const void* AData, size_t ASize) {
  EVP_DigestUpdate(FContext, AData, ASize);
}

std::string TSha256::Hex() {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  EVP_DigestFinal_ex(FContext, digest, &length);
  static const char* const kDigits = "0123456789abcdef";
  std::string hex;
  for (unsigned i = 0; i < length; ++i) {
    // Two digits per byte, high nibble first.
    hex += kDigits[digest[i] >> 4];
    hex += kDigits[digest[i] & 15];
  }
  return hex;
}
