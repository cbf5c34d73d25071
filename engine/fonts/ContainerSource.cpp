#include "engine/fonts/ContainerSource.h"

#include <cstring>

#include "platform/file/FilePath.h"

namespace snv {

FileSource::~FileSource() {
  if (file_ != nullptr) std::fclose(file_);
}

bool FileSource::Open(const std::string& path) {
  if (path.empty()) return false;
  file_ = platform::OpenFile(path, "rb");
  if (file_ == nullptr) return false;
  // The length decides how far the body reaches; a file that cannot tell it
  // (a pipe, a directory) is not a container.
  if (std::fseek(file_, 0, SEEK_END) != 0) return false;
  long end = std::ftell(file_);
  if (end < 0 || std::fseek(file_, 0, SEEK_SET) != 0) return false;
  size_ = static_cast<uint64_t>(end);
  return true;
}

bool FileSource::Read(void* destination, size_t n) {
  if (file_ == nullptr || n > size_ - offset_) return false;
  if (n == 0) return true;
  if (std::fread(destination, 1, n, file_) != n) return false;
  offset_ += n;
  return true;
}

bool FileSource::Skip(uint64_t n) {
  if (file_ == nullptr || n > size_ - offset_) return false;
  if (n == 0) return true;
  // fseek takes a long; skip in steps that fit it.
  uint64_t left = n;
  while (left > 0) {
    long step = left > 0x40000000 ? 0x40000000L : static_cast<long>(left);
    if (std::fseek(file_, step, SEEK_CUR) != 0) return false;
    left -= static_cast<uint64_t>(step);
  }
  offset_ += n;
  return true;
}

bool MemorySource::Read(void* destination, size_t n) {
  if (n > size_ - offset_) return false;
  if (n == 0) return true;
  std::memcpy(destination, bytes_ + offset_, n);
  offset_ += n;
  return true;
}

bool MemorySource::Skip(uint64_t n) {
  if (n > size_ - offset_) return false;
  offset_ += static_cast<size_t>(n);
  return true;
}

}  // namespace snv
