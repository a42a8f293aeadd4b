#pragma once

#include <string>
#include <vector>

// One file of the download list.
struct TDownloadRow {
  std::string NomeArquivo;  // the name under which the file is stored
  std::string URL;          // where it is fetched from
  std::string Pasta;        // the folder it is stored in
  std::string SHA256;       // the expected digest in hexadecimal; empty: not checked
};

// A field the list file declares.
struct TDownloadField {
  std::string Name;
  std::string FieldType;
  int Width = 0;
};

// The download list, held in memory as the grid shows and edits it; never written back.
// It starts open and empty with the three fields NomeArquivo, URL and Pasta. Loading a file
// closes it first and opens it again only when the file was read whole.
class TDownloadList {
 public:
  TDownloadList();

  // Reads a client dataset XML data packet. Raises EDownloadListError ("Cannot open file
  // \"%s\". %s" with the full file name, or an error naming a missing field, or one for a
  // malformed packet); the list then stays closed.
  void LoadFromFile(const std::string& AFileName);
  bool Active() const { return FActive; }
  void Close();

  const std::vector<TDownloadField>& Fields() const { return FFields; }
  // The rows in file order. Raise EDownloadListError while the list is closed.
  std::vector<TDownloadRow>& Rows();
  const std::vector<TDownloadRow>& Rows() const;

 private:
  bool FActive = true;
  std::vector<TDownloadField> FFields;
  std::vector<TDownloadRow> FRows;
};

extern const char* const kClosedDatasetError;
