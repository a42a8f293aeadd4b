/*
 * Renders a fleet outcome as a standalone HTML page: a header with the master and the totals, then
 * one table row per target. Each row is coloured through a CSS class named after its status word,
 * and links only to report files that exist as regular files in the folder.
 */
#include <ctime>
#include <filesystem>

#include "FleetReport.h"
#include "FleetTargetRun.h"
#include "platform/Platform.h"
#include "text/TextRules.h"
#include "text/Utf8.h"

namespace {

// Text is converted to display text first, then the five HTML-special characters are escaped, so
// it can appear in element content or in a quoted attribute without closing either.
std::string Html(const std::string& AText) {
  std::string out;
  for (char c : ToDisplayText(AText)) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// A file name as a relative link: every byte but the unreserved ones percent-encoded.
std::string Href(const std::string& AFileName) {
  // For example, "a b.log" becomes "a%20b.log". Every other byte becomes "%" followed by two
  // uppercase hex digits.
  std::string out;
  for (unsigned char c : AFileName) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
        c == '.' || c == '_' || c == '~')
      out += static_cast<char>(c);
    else
      out += Format("%%%02X", c);
  }
  return out;
}

std::string Link(const std::string& AFolder, const std::string& AFile, const char* ACaption) {
  std::error_code error;
  // symlink_status does not follow links, so a symbolic link is not a regular file. A missing file
  // sets the error code and also yields no link.
  if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(AFolder + AFile, error)))
    return {};
  return "<a href=\"" + Href(AFile) + "\">" + ACaption + "</a> ";
}

// The row selectors use the exact words StatusCode returns, so every status has its own colour.
constexpr const char* kStyle =
    "body{font-family:sans-serif;margin:1.5em;color:#222}"
    "table{border-collapse:collapse;width:100%}"
    "th,td{border:1px solid #bbb;padding:4px 8px;text-align:left;vertical-align:top}"
    "th{background:#eee}td.n{text-align:right}"
    "tr.success td{background:#d8f0dc}tr.warnings td{background:#fff2c2}"
    "tr.failures td{background:#ffd9b0}tr.error td{background:#f7c4c4}"
    "tr.cancelled td{background:#e2d6f0}tr.not-started td{background:#e6e6e6;color:#666}"
    ".earlier{color:#666;font-style:italic}";

}  // namespace

std::string SummaryHtml(const TFleetOutcome& AOutcome, const std::string& AFolder) {
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"pt-BR\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<title>Atualizacao da frota</title>\n<style>" +
      std::string(kStyle) + "</style>\n</head>\n<body>\n<h1>Atualizacao da frota</h1>\n";
  const TMasterReading& master = AOutcome.Master;
  html += "<p>Master: " + Html(master.Database);
  // Only the first 16 characters of the identity are shown.
  if (!master.Identity.empty()) html += " (identidade " + Html(master.Identity.substr(0, 16)) + ")";
  html += "<br>Gerado em " + Html(platform::FormatLocalDateTime(std::time(nullptr))) + "</p>\n";
  if (!master.Error.empty())
    html += "<p class=\"error\">Master nao lido: " + Html(master.Error) + "</p>\n";
  html += "<p>" + Html(SummaryTotals(AOutcome)) + "</p>\n";
  html +=
      "<table>\n<tr><th>Banco</th><th>Caminho</th><th>Status</th><th>Falhas</th><th>Avisos</"
      "th><th>Segundos</th>"
      "<th>Mensagem</th><th>Primeiro erro</th><th>Arquivos</th><th>Backup</th></tr>\n";
  for (const auto& t : AOutcome.Targets) {
    // The status word is used both as the row's class and as the visible status cell.
    std::string code = StatusCode(t.Status);
    html += "<tr class=\"" + code + "\"><td>" + Html(t.Name) + "</td><td>" + Html(t.Database) +
            "</td><td>" + code + "</td><td class=\"n\">" + std::to_string(t.Failures) +
            "</td><td class=\"n\">" + std::to_string(t.Warnings) + "</td><td class=\"n\">" +
            Format("%.1f", t.Seconds) + "</td><td>" + Html(t.ClosingMessage) +
            (t.EarlierRun ? " <span class=\"earlier\">(execucao anterior)</span>" : "") +
            "</td><td>" + Html(t.FirstError) + "</td><td>" +
            Link(AFolder, TargetLogFile("", t.Name), "log") +
            Link(AFolder, TargetFailureLogFile("", t.Name), "falhas") +
            Link(AFolder, TargetScriptFile("", t.Name), "script") + "</td><td>" +
            Html(t.BackupFile) + "</td></tr>\n";
  }
  return html + "</table>\n</body>\n</html>\n";
}
