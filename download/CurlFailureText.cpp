/*
 * Turns a failed libcurl transfer into the text shown for its row. Five groups of codes get a
 * Portuguese sentence that names the row's server as host and port. Any other code keeps libcurl's
 * wording.
 */
#include "CurlFailureText.h"

#include <memory>

#include "text/TextRules.h"

namespace {

// "host:port" of an address, the scheme's port when it names none; empty when it does not
// parse.
std::string ServerOf(const std::string& AUrl) {
  std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), curl_url_cleanup);
  if (!url || curl_url_set(url.get(), CURLUPART_URL, AUrl.c_str(), 0) != CURLUE_OK) return "";
  char* host = nullptr;
  char* port = nullptr;
  std::string server;
  if (curl_url_get(url.get(), CURLUPART_HOST, &host, 0) == CURLUE_OK &&
      curl_url_get(url.get(), CURLUPART_PORT, &port, CURLU_DEFAULT_PORT) == CURLUE_OK)
    server = std::string(host) + ":" + port;
  curl_free(host);
  curl_free(port);
  return server;
}

}  // namespace

std::string CurlFailureText(CURLcode ACode, const std::string& ACurlText, const std::string& AUrl) {
  const std::string server = ServerOf(AUrl);
  switch (ACode) {
    case CURLE_COULDNT_RESOLVE_HOST:
      return "Servidor não encontrado: o nome de " + server + " não existe na rede";
    case CURLE_COULDNT_CONNECT:
      return "Nenhum servidor atendeu em " + server;
    case CURLE_PEER_FAILED_VERIFICATION:
      return "O certificado de " + server + " não foi aceito";
    case CURLE_SSL_CONNECT_ERROR:
      return "A conexão segura (HTTPS) com " + server + " falhou";
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
      return "A conexão com " + server + " caiu antes do fim da resposta";
    default:
      // ACurlText, the transfer's own detail, is used when present; otherwise the generic text for
      // the code is used.
      return ACurlText.empty() ? curl_easy_strerror(ACode) : ACurlText;
  }
}
