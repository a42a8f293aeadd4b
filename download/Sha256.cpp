#include "Sha256.h"

#include <openssl/evp.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "EDownloadError.h"
#include "text/TextRules.h"

std::string FileSha256(const std::string& APath) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(APath.c_str(), "rb"), std::fclose);
  auto readError = [&] {
    return EDownloadError(Format("Não foi possível ler o arquivo: %s. %s", APath.c_str(), std::strerror(errno)));
  };
  if (!file) throw readError();
  std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  if (!context || EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) != 1)
    throw EDownloadError("SHA-256 indisponível");
  std::vector<unsigned char> buffer(1 << 20);
  size_t count = 0;
  while ((count = std::fread(buffer.data(), 1, buffer.size(), file.get())) > 0)
    EVP_DigestUpdate(context.get(), buffer.data(), count);
  if (std::ferror(file.get())) throw readError();
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_DigestFinal_ex(context.get(), digest, &length);
  std::string text;
  for (unsigned int i = 0; i < length; ++i) text += Format("%02x", digest[i]);
  return text;
}

bool IsSha256Text(const std::string& AText) {
  if (AText.size() != 64) return false;
  for (char c : AText)
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  return true;
}
