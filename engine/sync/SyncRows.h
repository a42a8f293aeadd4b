#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A row as the sync carries it: its fields in column order, each a flag byte (0 for NULL, 1 for
// a value) and, for a value, its length (4 bytes) and its bytes. A BLOB's field holds its whole
// content. Two rows hold the same values, byte for byte and NULL for NULL, exactly when their
// packed bytes are equal.
class TRowBuilder {
 public:
  // Starts a row at the end of AOut.
  explicit TRowBuilder(std::string& AOut) : FOut(AOut) {}
  void Null() { FOut.push_back('\0'); }
  void Value(std::string_view ABytes) {
    FOut.push_back('\1');
    auto size = static_cast<std::uint32_t>(ABytes.size());
    FOut.append(reinterpret_cast<const char*>(&size), sizeof size);
    FOut.append(ABytes);
  }

 private:
  std::string& FOut;
};

// The fields of one packed row, each a view into the row's bytes.
class TRowFields {
 public:
  // Takes a row apart; the row's bytes must outlive the views.
  void Parse(std::string_view ARow);
  size_t Count() const { return FFields.size(); }
  bool IsNull(size_t AField) const { return FFields[AField].Null; }
  std::string_view Value(size_t AField) const { return FFields[AField].Bytes; }

 private:
  struct TField {
    bool Null;
    std::string_view Bytes;
  };
  std::vector<TField> FFields;
};

// Rows one after another, each with its length (4 bytes) in front: what the sync's readers hand
// on in one piece, and what a spool stores.
class TRowChunk {
 public:
  // The row starts here: write its fields with a TRowBuilder on Open(), then call Close().
  std::string& Open();
  void Close();
  void Clear() {
    FBytes.clear();
    FRows = 0;
  }
  size_t Rows() const { return FRows; }
  size_t Size() const { return FBytes.size(); }
  const std::string& Bytes() const { return FBytes; }
  std::string& Bytes() { return FBytes; }
  void SetRows(size_t ARows) { FRows = ARows; }

 private:
  std::string FBytes;
  size_t FRows = 0;
  size_t FStart = 0;
};

// The rows of a chunk's bytes, in order.
class TChunkReader {
 public:
  explicit TChunkReader(std::string_view ABytes) : FBytes(ABytes) {}
  // The next row; false after the last.
  bool Next(std::string_view& ARow);

 private:
  std::string_view FBytes;
  size_t FPosition = 0;
};
