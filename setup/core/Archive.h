#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "setup/core/InstallerLayout.h"

// The archive appended to an installer: entries of (u32 name length with
// its zero, the bare file name, u32 packed size, u32 unpacked size, one
// bzip2 stream), ended by a u32 0. All numbers little-endian.

namespace snvsetup {

// A bare file name: not empty, no directory separator ('/' or '\'), no
// drive or stream colon, no control character, not "." or "..". Only such
// names are ever written.
bool IsBareFileName(std::string_view name);

struct ArchiveLimits {
  // Files are decompressed in one piece: a stated size above this is
  // refused rather than allocated.
  uint64_t maxUnpackedSize = uint64_t{1} << 30;
  static constexpr uint32_t kMaxNameLength = 1024;
};

class ArchiveReader {
 public:
  ArchiveReader(const RandomAccessFile& file, uint64_t begin, uint64_t end, ArchiveLimits limits = {});

  // 1: an entry was read into name and data; 0: the archive ended; -1: it
  // is damaged or cannot be read (Problem() says what and where).
  int Next(std::string& name, std::vector<uint8_t>& data);
  const std::string& Problem() const { return problem_; }

 private:
  bool ReadU32(uint32_t& value, const char* what);
  int Fail(const std::string& what);

  const RandomAccessFile& file_;
  uint64_t position_;
  uint64_t end_;
  ArchiveLimits limits_;
  std::string problem_;
};

// Builds an archive in memory.
class ArchiveWriter {
 public:
  // Appends one entry; false, with the reason, when the name is not bare,
  // the file is too large for the format or does not compress into the
  // packer's buffer.
  bool Add(const std::string& name, const std::vector<uint8_t>& data, std::string& problem);
  // Appends the closing u32 0 and hands over the bytes.
  std::vector<uint8_t> Finish();

 private:
  std::vector<uint8_t> bytes_;
};

// The bytes of a file on disk, read at offsets.
class FileBytes : public RandomAccessFile {
 public:
  bool Open(const std::string& path);
  uint64_t Size() const override { return size_; }
  bool ReadAt(uint64_t offset, void* out, size_t n) const override;

 private:
  mutable std::ifstream stream_;
  uint64_t size_ = 0;
};

class MemoryBytes : public RandomAccessFile {
 public:
  MemoryBytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint64_t Size() const override { return size_; }
  bool ReadAt(uint64_t offset, void* out, size_t n) const override;

 private:
  const uint8_t* data_;
  size_t size_;
};

}  // namespace snvsetup
