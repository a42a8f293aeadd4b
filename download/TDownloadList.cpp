#include "TDownloadList.h"

#include "DownloadListReader.h"
#include "EDownloadError.h"

const char* const kClosedDatasetError = "Cannot perform this operation on a closed dataset";

TDownloadList::TDownloadList()
    : FFields{{"NomeArquivo", "string", 300}, {"URL", "string", 800}, {"Pasta", "string", 500}} {}

void TDownloadList::Close() {
  FActive = false;
  FRows.clear();
}

void TDownloadList::LoadFromFile(const std::string& AFileName) {
  Close();
  TDownloadPacket packet = ReadDownloadPacket(AFileName);
  FFields = std::move(packet.Fields);
  FRows = std::move(packet.Rows);
  FActive = true;
}

std::vector<TDownloadRow>& TDownloadList::Rows() {
  if (!FActive) throw EDownloadListError(kClosedDatasetError);
  return FRows;
}

const std::vector<TDownloadRow>& TDownloadList::Rows() const {
  if (!FActive) throw EDownloadListError(kClosedDatasetError);
  return FRows;
}
