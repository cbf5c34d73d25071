/*
 * Reads and writes the mark that turns a program into an installer and tells where its archive
 * lies. Reading picks the header form for files that begin with "MZ" and the trailer form for
 * others, and yields an unmarked layout as soon as a check fails. Marking needs the finished stub
 * and archive bytes, because the trailer form is appended behind them.
 */
#include "setup/core/InstallerLayout.h"

#include <cstring>

namespace snvsetup {

namespace {

// Bytes are combined lowest first on any host: 00 10 00 00 gives 0x1000, which is 4096.
uint32_t LoadU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

void StoreU32(uint8_t* p, uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}

bool ReadU32At(const RandomAccessFile& file, uint64_t offset, uint32_t& value) {
  uint8_t bytes[4];
  if (!file.ReadAt(offset, bytes, 4)) return false;
  value = LoadU32(bytes);
  return true;
}

// The PE header's offset, when the bytes are an "MZ" program with a "PE\0\0"
// header whose time-stamp field lies inside them.
bool PeTimeStampOffset(const uint8_t* head, size_t size, uint64_t& fieldOffset) {
  // The size is tested first, so an empty buffer is never read. At least 64 bytes are needed to
  // hold the pointer at 60.
  if (size < kPeHeaderPointerOffset + 4 || head[0] != 'M' || head[1] != 'Z') return false;
  // The 64-bit type keeps the additions below from wrapping for a large pointer. A header at 128
  // needs 140 bytes.
  uint64_t pe = LoadU32(head + kPeHeaderPointerOffset);
  if (pe + kTimeStampInPeHeader + 4 > size) return false;
  if (std::memcmp(head + pe, "PE\0\0", 4) != 0) return false;
  fieldOffset = pe + kTimeStampInPeHeader;
  return true;
}

InstallerLayout ReadHeaderForm(const RandomAccessFile& file) {
  InstallerLayout layout;
  uint8_t marker[4];
  uint32_t pe = 0;
  uint8_t signature[4];
  uint32_t offset = 0;
  if (!file.ReadAt(kMarkerOffset, marker, 4) || std::memcmp(marker, kMarker, 4) != 0) return layout;
  if (!ReadU32At(file, kPeHeaderPointerOffset, pe)) return layout;
  if (!file.ReadAt(pe, signature, 4) || std::memcmp(signature, "PE\0\0", 4) != 0) return layout;
  if (!ReadU32At(file, uint64_t{pe} + kTimeStampInPeHeader, offset)) return layout;
  // An offset equal to the file size is accepted and gives an empty archive.
  if (offset > file.Size()) return layout;
  layout.marked = true;
  layout.archiveOffset = offset;
  layout.archiveEnd = file.Size();
  return layout;
}

InstallerLayout ReadTrailerForm(const RandomAccessFile& file) {
  InstallerLayout layout;
  uint64_t size = file.Size();
  uint8_t trailer[kTrailerSize];
  // The size test comes first because the subtraction would wrap for files under 8 bytes.
  if (size < kTrailerSize || !file.ReadAt(size - kTrailerSize, trailer, kTrailerSize)) return layout;
  if (std::memcmp(trailer + 4, kMarker, 4) != 0) return layout;
  uint64_t offset = LoadU32(trailer);
  // In a 1000-byte file the trailer starts at 992, so an offset of 600 gives an archive from 600
  // up to 992, without the trailer.
  if (offset > size - kTrailerSize) return layout;
  layout.marked = true;
  layout.trailer = true;
  layout.archiveOffset = offset;
  layout.archiveEnd = size - kTrailerSize;
  return layout;
}

}  // namespace

bool HasPeHeader(const std::vector<uint8_t>& head) {
  uint64_t field = 0;
  return PeTimeStampOffset(head.data(), head.size(), field);
}

InstallerLayout ReadInstallerLayout(const RandomAccessFile& file) {
  uint8_t magic[2];
  if (file.ReadAt(0, magic, 2) && magic[0] == 'M' && magic[1] == 'Z') return ReadHeaderForm(file);
  return ReadTrailerForm(file);
}

uint64_t StubLength(const InstallerLayout& layout, uint64_t fileSize) {
  return layout.marked ? layout.archiveOffset : fileSize;
}

void MarkInstaller(std::vector<uint8_t>& bytes, uint64_t stubLength) {
  uint64_t field = 0;
  // The search is limited to the stub, so archive bytes behind it cannot pass for a header.
  if (PeTimeStampOffset(bytes.data(), stubLength < bytes.size() ? stubLength : bytes.size(), field)) {
    std::memcpy(bytes.data() + kMarkerOffset, kMarker, 4);
    // The field holds 32 bits, so the caller must keep the stub length within them, as
    // BuildInstaller does.
    StoreU32(bytes.data() + field, static_cast<uint32_t>(stubLength));
    return;
  }
  uint8_t trailer[kTrailerSize];
  StoreU32(trailer, static_cast<uint32_t>(stubLength));
  std::memcpy(trailer + 4, kMarker, 4);
  bytes.insert(bytes.end(), trailer, trailer + kTrailerSize);
}

void ClearMarker(std::vector<uint8_t>& stub) {
  // Only the marker is cleared. The time-stamp field keeps its value, which ReadHeaderForm ignores
  // without the marker.
  if (stub.size() >= kMarkerOffset + 4 && stub[0] == 'M' && stub[1] == 'Z') {
    std::memset(stub.data() + kMarkerOffset, 0, 4);
  }
}

}  // namespace snvsetup
