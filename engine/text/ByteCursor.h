#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/framework/ByteOrder.h"
#include "engine/framework/PackedNumber.h"

// A bounded cursor over the bytes of one part of a payload. Every read
// checks what remains; a read past the end fails the cursor for good and
// yields zeros, so a reader checks Ok() once after a run of reads.

namespace snv {

class ByteCursor {
 public:
  ByteCursor(const uint8_t* bytes, size_t size) : bytes_(bytes), size_(bytes != nullptr ? size : 0) {}

  bool Ok() const { return ok_; }
  bool AtEnd() const { return at_ >= size_; }
  size_t Remaining() const { return size_ - at_; }

  uint8_t Byte() { return Need(1) ? bytes_[at_++] : 0; }

  uint32_t U32() {
    if (!Need(4)) return 0;
    const uint32_t value = LoadU32(bytes_ + at_);
    at_ += 4;
    return value;
  }

  std::vector<uint8_t> Bytes(size_t n) {
    if (!Need(n)) return {};
    std::vector<uint8_t> out(bytes_ + at_, bytes_ + at_ + n);
    at_ += n;
    return out;
  }

  // The next n bytes as a cursor of their own.
  ByteCursor Take(size_t n) {
    if (!Need(n)) return Failed();
    ByteCursor part(bytes_ + at_, n);
    at_ += n;
    return part;
  }

  // A packed length, then the part of that many bytes.
  ByteCursor PackedPart() {
    uint32_t length = 0, form = 0;
    if (!ok_ || !PackedNumber::DecodeChecked(bytes_ + at_, size_ - at_, length, form)) return Failed();
    at_ += form;
    return Take(length);
  }

  // A u32 length, then the part of that many bytes.
  ByteCursor U32Part() {
    const uint32_t length = U32();
    return ok_ ? Take(length) : Failed();
  }

  const uint8_t* Data() const { return bytes_; }
  size_t Size() const { return size_; }

 private:
  bool Need(size_t n) {
    if (ok_ && size_ - at_ >= n) return true;
    ok_ = false;
    return false;
  }

  ByteCursor Failed() {
    ok_ = false;
    ByteCursor failed(nullptr, 0);
    failed.ok_ = false;
    return failed;
  }

  const uint8_t* bytes_;
  size_t size_;
  size_t at_ = 0;
  bool ok_ = true;
};

}  // namespace snv
