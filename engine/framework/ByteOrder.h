#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Little-endian fields of records, chunk payloads and file headers, read and
// written byte by byte so that no alignment is assumed.

namespace snv {

inline uint16_t LoadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t LoadU32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}
inline void StoreU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void StoreU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// A bounded reader over a payload. Every read checks what remains; a read
// past the end fails, yields zeros and leaves the reader failed.
class PayloadReader {
 public:
  PayloadReader(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(bytes ? size : 0) {}

  uint8_t U8() { return Has(1) ? bytes_[offset_++] : 0; }
  uint16_t U16() { return Has(2) ? Advance(LoadU16(bytes_ + offset_), 2) : 0; }
  uint32_t U32() { return Has(4) ? Advance(LoadU32(bytes_ + offset_), 4) : 0; }
  int16_t S16() { return static_cast<int16_t>(U16()); }
  int32_t S32() { return static_cast<int32_t>(U32()); }
  bool Bytes(void* out, size_t n) {
    if (!Has(n)) {
      std::memset(out, 0, n);
      return false;
    }
    std::memcpy(out, bytes_ + offset_, n);
    offset_ += n;
    return true;
  }
  // A NUL-ended text; without a NUL the rest of the payload.
  std::string Text() {
    size_t end = offset_;
    while (end < size_ && bytes_[end] != 0) ++end;
    std::string text(reinterpret_cast<const char*>(bytes_ + offset_), end - offset_);
    offset_ = end < size_ ? end + 1 : end;
    return text;
  }
  const uint8_t* Here() const { return bytes_ + offset_; }
  size_t Remaining() const { return size_ - offset_; }
  bool Ok() const { return ok_; }

 private:
  bool Has(size_t n) {
    if (size_ - offset_ >= n) return true;
    offset_ = size_;
    ok_ = false;
    return false;
  }
  template <class T>
  T Advance(T value, size_t n) {
    offset_ += n;
    return value;
  }

  const uint8_t* bytes_;
  size_t size_;
  size_t offset_ = 0;
  bool ok_ = true;
};

// Builds a payload field by field, little-endian; the writer's side of
// PayloadReader. Growing throws std::bad_alloc like any vector.
class PayloadWriter {
 public:
  void U8(uint8_t v) { bytes_.push_back(v); }
  void U16(uint16_t v) {
    bytes_.push_back(static_cast<uint8_t>(v));
    bytes_.push_back(static_cast<uint8_t>(v >> 8));
  }
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<uint8_t>(v >> (8 * i)));
  }
  void S16(int16_t v) { U16(static_cast<uint16_t>(v)); }
  void Bytes(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    bytes_.insert(bytes_.end(), b, b + n);
  }
  const std::vector<uint8_t>& Data() const { return bytes_; }
  size_t Size() const { return bytes_.size(); }

 private:
  std::vector<uint8_t> bytes_;
};

}  // namespace snv
