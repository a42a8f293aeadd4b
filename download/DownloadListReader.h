#pragma once

#include <string>
#include <vector>

#include "TDownloadList.h"

// What a download list file holds.
struct TDownloadPacket {
  std::vector<TDownloadField> Fields;
  std::vector<TDownloadRow> Rows;
};

// Reads a client dataset's XML data packet: the FIELDS of its METADATA and the ROW elements of
// its ROWDATA in file order. The fields NomeArquivo, URL and Pasta must be declared (names
// compared without regard to case), SHA256 may be; other fields are ignored, and a row without
// a field's attribute holds empty text. The encoding is the one the XML declaration names
// (UTF-8, ISO-8859-1, Windows-1252, or UTF-16 with its byte-order mark); a file that names none
// and is not valid UTF-8 is read as Windows-1252. Texts come out as UTF-8.
// Raises EDownloadListError.
TDownloadPacket ReadDownloadPacket(const std::string& AFileName);
