#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// Sequential input for the container reader and the font scanner: a file
// opened read-only, or bytes in memory. Reads deliver what is there; a read
// or skip past the end fails.

namespace snv {

class ContainerSource {
 public:
  virtual ~ContainerSource() = default;
  // Copies n bytes; false (nothing usable) when fewer remain.
  virtual bool Read(void* destination, size_t n) = 0;
  // Moves forward n bytes; false when fewer remain.
  virtual bool Skip(uint64_t n) = 0;
  // Total size of the input.
  virtual uint64_t Size() const = 0;
  // Bytes read or skipped so far.
  virtual uint64_t Offset() const = 0;

  // What made a reader give up, and where: for tools that explain a
  // damaged file.
  void NoteFailure(uint64_t offset, const char* what) {
    failureOffset_ = offset;
    failure_ = what;
  }
  uint64_t FailureOffset() const { return failureOffset_; }
  const char* Failure() const { return failure_; }

 private:
  uint64_t failureOffset_ = 0;
  const char* failure_ = nullptr;
};

class FileSource : public ContainerSource {
 public:
  FileSource() = default;
  ~FileSource() override;
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  // False for an empty path or a file that cannot be opened.
  bool Open(const std::string& path);
  bool Read(void* destination, size_t n) override;
  bool Skip(uint64_t n) override;
  uint64_t Size() const override { return size_; }
  uint64_t Offset() const override { return offset_; }

 private:
  std::FILE* file_ = nullptr;
  uint64_t size_ = 0;
  uint64_t offset_ = 0;
};

class MemorySource : public ContainerSource {
 public:
  MemorySource(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(bytes != nullptr ? size : 0) {}
  bool Read(void* destination, size_t n) override;
  bool Skip(uint64_t n) override;
  uint64_t Size() const override { return size_; }
  uint64_t Offset() const override { return offset_; }

 private:
  const uint8_t* bytes_;
  size_t size_;
  size_t offset_ = 0;
};

}  // namespace snv
