/*
 * Packs files into the installer's archive, reads them back and supplies the byte sources for
 * reading. ArchiveReader moves position_ forward through its range of a RandomAccessFile; Next
 * takes one entry per call, compares stated lengths with the bytes left before relying on them,
 * and keeps a message on failure. ArchiveWriter collects entries in bytes_ through Add until
 * Finish closes the archive. Both sides apply IsBareFileName, so the writer refuses names that the
 * reader would not accept.
 */
#include "setup/core/Archive.h"

#include <cstring>
#include <limits>
#include <new>

#include "platform/file/FilePath.h"
#include "setup/core/Bzip2.h"
#include "setup/core/ScriptText.h"

namespace snvsetup {

namespace {

void AppendU32(std::vector<uint8_t>& out, uint32_t value) {
  // Low byte first: 0x102 is stored as 02 01 00 00.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

bool IsBareFileName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return false;
  for (char c : name) {
    // Where char is signed, the bytes of non-ASCII UTF-8 letters are negative and would count as
    // control characters without this cast.
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || c == '/' || c == '\\' || c == ':') return false;
  }
  return true;
}

ArchiveReader::ArchiveReader(const RandomAccessFile& file, uint64_t begin, uint64_t end, ArchiveLimits limits)
    : file_(file), position_(begin), end_(end < file.Size() ? end : file.Size()), limits_(limits) {}

// Returns -1 so that Next can pass it on as its own result.
int ArchiveReader::Fail(const std::string& what) {
  problem_ = what + " at archive offset " + std::to_string(position_);
  return -1;
}

bool ArchiveReader::ReadU32(uint32_t& value, const char* what) {
  uint8_t bytes[4];
  // The first test must come first: with position_ beyond end_ the unsigned difference would wrap
  // to a huge number.
  if (position_ > end_ || end_ - position_ < 4 || !file_.ReadAt(position_, bytes, 4)) {
    Fail(std::string("the archive ends inside ") + what);
    return false;
  }
  value = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
          static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
  position_ += 4;
  return true;
}

// Name and data are overwritten before the last checks, so they count only after a return of 1.
// After -1 position_ may stand inside an entry, and a further call would not find the next one.
int ArchiveReader::Next(std::string& name, std::vector<uint8_t>& data) {
  uint32_t nameLength = 0;
  if (!ReadU32(nameLength, "an entry's name length")) return -1;
  if (nameLength == 0) return 0;
  if (nameLength > ArchiveLimits::kMaxNameLength || nameLength > end_ - position_) {
    return Fail("a name of " + std::to_string(nameLength) + " bytes");
  }
  std::string raw(nameLength, '\0');
  if (!file_.ReadAt(position_, raw.data(), nameLength)) return Fail("an unreadable name");
  // The length counts the zero: a.txt is stored as 6 bytes, with its first zero at index 5.
  if (raw.back() != '\0' || raw.find('\0') != nameLength - 1) return Fail("a name without its single closing zero");
  raw.pop_back();
  name = ScriptTextAsUtf8(raw);
  // Checked after the conversion, so the text judged is the very text the caller gets.
  if (!IsBareFileName(name)) return Fail("the entry name \"" + name + "\", which is not a bare file name");
  position_ += nameLength;

  uint32_t packedSize = 0;
  uint32_t unpackedSize = 0;
  if (!ReadU32(packedSize, "an entry's packed size") || !ReadU32(unpackedSize, "an entry's unpacked size")) return -1;
  if (packedSize > end_ - position_) return Fail("\"" + name + "\" with more packed bytes than the archive holds");
  if (unpackedSize > limits_.maxUnpackedSize) {
    return Fail("\"" + name + "\" stating " + std::to_string(unpackedSize) + " unpacked bytes");
  }
  std::vector<uint8_t> packed;
  try {
    packed.resize(packedSize);
    data.assign(unpackedSize, 0);
  } catch (const std::bad_alloc&) {
    return Fail("no memory for \"" + name + "\"");
  }
  if (packedSize > 0 && !file_.ReadAt(position_, packed.data(), packedSize)) return Fail("unreadable data");
  int result = Bzip2Decompress(packed.data(), packed.size(), data.data(), data.size());
  if (result != 0) return Fail("\"" + name + "\" that does not decompress (" + Bzip2ResultName(result) + ")");
  position_ += packedSize;
  return 1;
}

bool ArchiveWriter::Add(const std::string& name, const std::vector<uint8_t>& data, std::string& problem) {
  // The closing zero counts towards the limit, so the longest name has 1023 bytes.
  if (!IsBareFileName(name) || name.size() + 1 > ArchiveLimits::kMaxNameLength) {
    problem = "\"" + name + "\" is not a bare file name";
    return false;
  }
  if (data.size() >= std::numeric_limits<uint32_t>::max() - 1000) {
    problem = name + " is too large for the archive";
    return false;
  }
  std::vector<uint8_t> packed;
  int result = Bzip2Compress(data.data(), data.size(), Bzip2PackingCapacity(data.size()), packed);
  if (result != 0) {
    problem = name + " does not compress (" + std::string(Bzip2ResultName(result)) + ")";
    return false;
  }
  // Nothing is appended before packing has succeeded; a refused file leaves bytes_ as it was.
  AppendU32(bytes_, static_cast<uint32_t>(name.size() + 1));
  bytes_.insert(bytes_.end(), name.begin(), name.end());
  bytes_.push_back(0);
  AppendU32(bytes_, static_cast<uint32_t>(packed.size()));
  AppendU32(bytes_, static_cast<uint32_t>(data.size()));
  bytes_.insert(bytes_.end(), packed.begin(), packed.end());
  return true;
}

std::vector<uint8_t> ArchiveWriter::Finish() {
  AppendU32(bytes_, 0);
  // The buffer is given away, so this is the last call in the writer's use.
  return std::move(bytes_);
}

bool FileBytes::Open(const std::string& path) {
  stream_.open(platform::PathFromUtf8(path), std::ios::binary);
  if (!stream_) return false;
  stream_.seekg(0, std::ios::end);
  std::streamoff size = stream_.tellg();
  if (size < 0) return false;
  size_ = static_cast<uint64_t>(size);
  return true;
}

// Const, yet it moves the one shared stream position, so two threads must not read at the same
// time.
bool FileBytes::ReadAt(uint64_t offset, void* out, size_t n) const {
  // Subtracting after the first test avoids offset + n, which could overflow.
  if (offset > size_ || size_ - offset < n) return false;
  // An earlier short read leaves the stream in a failed state, in which this read would fail too.
  stream_.clear();
  stream_.seekg(static_cast<std::streamoff>(offset));
  stream_.read(static_cast<char*>(out), static_cast<std::streamsize>(n));
  return static_cast<size_t>(stream_.gcount()) == n;
}

bool MemoryBytes::ReadAt(uint64_t offset, void* out, size_t n) const {
  if (offset > size_ || size_ - offset < n) return false;
  // An empty source may have a null pointer, which memcpy must not be given even for zero bytes.
  if (n > 0) std::memcpy(out, data_ + offset, n);
  return true;
}

}  // namespace snvsetup
