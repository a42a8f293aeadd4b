/*
 * Loads a download list saved as a client dataset XML packet. The whole file is read into memory.
 * Parse then chooses the encoding from a byte-order mark, the declaration or a UTF-8 check, and
 * hands the bytes to pugixml. ReadDownloadPacket collects every FIELD declaration, resolves the
 * required fields among them, and reads each ROW's attributes by the declared spelling of the
 * name. Every failure surfaces as EDownloadListError, carrying the absolute, normalized path.
 */
#include "DownloadListReader.h"

#include <pugixml.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "EDownloadError.h"
#include "text/TextRules.h"
#include "text/Utf8.h"

namespace {

// Falls back to the name as given when no absolute path can be formed, so a message can still be
// built.
std::string FullName(const std::string& AFileName) {
  std::error_code error;
  std::filesystem::path full = std::filesystem::absolute(AFileName, error);
  return error ? AFileName : full.lexically_normal().string();
}

std::string ReadWholeFile(const std::string& AFileName) {
  auto cannotOpen = [&] {
    return EDownloadListError(
        Format("Cannot open file \"%s\". %s", FullName(AFileName).c_str(), std::strerror(errno)));
  };
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(AFileName.c_str(), "rb"), std::fclose);
  if (!file) throw cannotOpen();
  std::string bytes;
  char buffer[65536];
  size_t count = 0;
  while ((count = std::fread(buffer, 1, sizeof(buffer), file.get())) > 0) bytes.append(buffer, count);
  if (std::ferror(file.get())) throw cannotOpen();  // a folder, an unreadable device
  return bytes;
}

// The encoding named by the XML declaration, or empty when it names none.
std::string DeclaredEncoding(const std::string& ABytes) {
  // Only a declaration at the very first byte counts. When "?>" is present the search stops there.
  // Example: <?xml version="1.0" encoding='iso-8859-1'?> gives ISO-8859-1.
  if (ABytes.rfind("<?xml", 0) != 0) return "";
  std::string declaration = ABytes.substr(0, ABytes.find("?>"));
  size_t at = declaration.find("encoding");
  if (at == std::string::npos) return "";
  at = declaration.find('=', at);
  if (at == std::string::npos) return "";
  at = declaration.find_first_not_of(" \t\r\n", at + 1);
  // The value must be quoted, and the same quote character must close it.
  if (at == std::string::npos || (declaration[at] != '"' && declaration[at] != '\'')) return "";
  size_t close = declaration.find(declaration[at], at + 1);
  if (close == std::string::npos) return "";
  return UpperCase(declaration.substr(at + 1, close - at - 1));
}

bool HasByteOrderMark(const std::string& ABytes) {
  auto starts = [&](const char* mark) { return ABytes.rfind(mark, 0) == 0; };
  return starts("\xEF\xBB\xBF") || starts("\xFE\xFF") || starts("\xFF\xFE");
}

pugi::xml_parse_result Parse(pugi::xml_document& ADocument, std::string& ABytes,
                             const std::string& AFileName) {
  // With a byte-order mark, pugixml detects the encoding itself, and the declaration is not
  // consulted here.
  if (HasByteOrderMark(ABytes)) return ADocument.load_buffer(ABytes.data(), ABytes.size());
  std::string encoding = DeclaredEncoding(ABytes);
  if (encoding == "WINDOWS-1252" || encoding == "CP1252" ||
      (encoding.empty() && !IsValidUtf8(ABytes))) {
    // Client datasets also wrote ANSI text without naming it; the everyday case here is 1252.
    ABytes = Windows1252ToUtf8(ABytes);
    // The bytes are now UTF-8, so the UTF-8 branch below reads them whatever the declaration says.
    encoding = "UTF-8";
  }
  if (encoding.empty() || encoding == "UTF-8" || encoding == "UTF8" || encoding == "US-ASCII")
    return ADocument.load_buffer(ABytes.data(), ABytes.size(), pugi::parse_default, pugi::encoding_utf8);
  if (encoding == "ISO-8859-1" || encoding == "LATIN1")
    return ADocument.load_buffer(ABytes.data(), ABytes.size(), pugi::parse_default, pugi::encoding_latin1);
  // Any other declared encoding ends the load, with its name in the message.
  throw EDownloadListError(
      Format("Invalid XML data packet in \"%s\": unsupported encoding %s", FullName(AFileName).c_str(), encoding.c_str()));
}

// The declared name of a field, found without regard to case; raises when it is missing.
const TDownloadField* FindField(const std::vector<TDownloadField>& AFields, const char* AName) {
  for (const auto& field : AFields)
    if (SameText(field.Name, AName)) return &field;
  return nullptr;
}

// Unlike FindField, a missing declaration is an error here.
const TDownloadField& FieldByName(const std::vector<TDownloadField>& AFields, const char* AName) {
  const TDownloadField* field = FindField(AFields, AName);
  if (!field) throw EDownloadListError(Format("Field '%s' not found", AName));
  return *field;
}

}  // namespace

TDownloadPacket ReadDownloadPacket(const std::string& AFileName) {
  std::string bytes = ReadWholeFile(AFileName);
  pugi::xml_document document;
  pugi::xml_parse_result parsed = Parse(document, bytes, AFileName);
  auto invalid = [&](const std::string& reason) {
    return EDownloadListError(
        Format("Invalid XML data packet in \"%s\": %s", FullName(AFileName).c_str(), reason.c_str()));
  };
  if (!parsed) throw invalid(Format("%s at offset %lld", parsed.description(), static_cast<long long>(parsed.offset)));
  // pugixml returns an empty node for a missing child, and children of an empty node are empty
  // too, so one check covers all three levels.
  pugi::xml_node packet = document.child("DATAPACKET");
  pugi::xml_node fields = packet.child("METADATA").child("FIELDS");
  if (!fields) throw invalid("no DATAPACKET/METADATA/FIELDS");

  TDownloadPacket result;
  for (pugi::xml_node field : fields.children("FIELD")) {
    // A missing attribute reads as empty text, and a missing WIDTH reads as 0.
    result.Fields.push_back({field.attribute("attrname").value(), field.attribute("fieldtype").value(),
                             field.attribute("WIDTH").as_int()});
  }
  // The required fields are checked before any row is read. The declared spelling is kept because
  // attribute lookup matches case exactly.
  const std::string nomeArquivo = FieldByName(result.Fields, "NomeArquivo").Name;
  const std::string url = FieldByName(result.Fields, "URL").Name;
  const std::string pasta = FieldByName(result.Fields, "Pasta").Name;
  const TDownloadField* sha256 = FindField(result.Fields, "SHA256");

  // A packet without ROWDATA gives an empty row list, not an error.
  for (pugi::xml_node row : packet.child("ROWDATA").children("ROW")) {
    TDownloadRow item;
    item.NomeArquivo = row.attribute(nomeArquivo.c_str()).value();
    item.URL = row.attribute(url.c_str()).value();
    item.Pasta = row.attribute(pasta.c_str()).value();
    if (sha256) item.SHA256 = Trim(row.attribute(sha256->Name.c_str()).value());
    result.Rows.push_back(std::move(item));
  }
  return result;
}
