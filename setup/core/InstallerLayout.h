#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What makes a program an installer. A Windows program (an "MZ" file with a
// PE header) carries the marker "SFX\0" at offset 56, in the MS-DOS
// header's reserved words, and the archive's offset (the stub's length) in
// the PE header's time-stamp field (PE header offset at 60, field at +8).
// Programs of other formats (ELF) have no room for them in their header and
// carry both in an eight-byte trailer after the archive instead: the offset,
// then the marker.

namespace snvsetup {

inline constexpr size_t kMarkerOffset = 56;
inline constexpr size_t kPeHeaderPointerOffset = 60;
inline constexpr size_t kTimeStampInPeHeader = 8;
inline constexpr size_t kTrailerSize = 8;
inline constexpr char kMarker[4] = {'S', 'F', 'X', '\0'};

struct InstallerLayout {
  bool marked = false;
  bool trailer = false;        // the marker is in the trailer, not the header
  uint64_t archiveOffset = 0;  // the stub's length
  uint64_t archiveEnd = 0;     // where the archive's bytes end
};

// A file that can be read at offsets.
class RandomAccessFile {
 public:
  virtual ~RandomAccessFile() = default;
  virtual uint64_t Size() const = 0;
  // False unless all n bytes at offset were read.
  virtual bool ReadAt(uint64_t offset, void* out, size_t n) const = 0;
};

// Whether the program bytes have a PE header the layout can use.
bool HasPeHeader(const std::vector<uint8_t>& head);

// Reads the marker and the archive's place; a marker whose offset points
// outside the file counts as no marker.
InstallerLayout ReadInstallerLayout(const RandomAccessFile& file);

// The stub of a program: its first archive-offset bytes when it is an
// installer, else all of it.
uint64_t StubLength(const InstallerLayout& layout, uint64_t fileSize);

// Marks installer bytes (stub + archive, the stub `stubLength` long):
// the header form when the stub has a PE header, else appends the trailer.
void MarkInstaller(std::vector<uint8_t>& bytes, uint64_t stubLength);
// Clears the header marker of a stub (the uninstaller copy).
void ClearMarker(std::vector<uint8_t>& stub);

}  // namespace snvsetup
