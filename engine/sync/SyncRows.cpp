/*
 * Packs rows into one byte buffer as records behind a 4-byte length, copied in host byte order,
 * and reads them back. TRowChunk reserves each length slot on Open and fills it on Close, and
 * TChunkReader walks the records. TRowFields splits a row into fields: a zero marker byte gives an
 * empty field, any other marker a length and that many bytes.
 */
#include "sync/SyncRows.h"

#include <cstring>

#include "EUpdaterError.h"

namespace {

std::uint32_t ReadLength(std::string_view ABytes, size_t APosition) {
  if (APosition + sizeof(std::uint32_t) > ABytes.size())
    throw EUpdaterError("Registro truncado na copia de dados.");
  std::uint32_t size = 0;
  std::memcpy(&size, ABytes.data() + APosition, sizeof size);
  return size;
}

}  // namespace

void TRowFields::Parse(std::string_view ARow) {
  FFields.clear();
  size_t position = 0;
  while (position < ARow.size()) {
    if (ARow[position++] == '\0') {
      FFields.push_back({true, {}});
      continue;
    }
    std::uint32_t size = ReadLength(ARow, position);
    position += sizeof size;
    // A length running past the end of the row throws rather than reading beyond it.
    if (position + size > ARow.size()) throw EUpdaterError("Registro truncado na copia de dados.");
    FFields.push_back({false, ARow.substr(position, size)});
    position += size;
  }
}

std::string& TRowChunk::Open() {
  // Each Open needs its Close before the next Open: Close fills the slot at FStart with the count
  // of bytes the caller appended since.
  FStart = FBytes.size();
  FBytes.append(sizeof(std::uint32_t), '\0');
  return FBytes;
}

void TRowChunk::Close() {
  auto size = static_cast<std::uint32_t>(FBytes.size() - FStart - sizeof(std::uint32_t));
  std::memcpy(FBytes.data() + FStart, &size, sizeof size);
  ++FRows;
}

bool TChunkReader::Next(std::string_view& ARow) {
  if (FPosition >= FBytes.size()) return false;
  std::uint32_t size = ReadLength(FBytes, FPosition);
  FPosition += sizeof size;
  if (FPosition + size > FBytes.size()) throw EUpdaterError("Registro truncado na copia de dados.");
  ARow = FBytes.substr(FPosition, size);
  FPosition += size;
  return true;
}
