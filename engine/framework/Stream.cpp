#include "engine/framework/Stream.h"

#include <cstring>

#include "engine/framework/Heap.h"
#include "engine/framework/PackedNumber.h"

namespace snv {

Stream::Stream(uint32_t initialCapacity, uint32_t growth) : growth_(growth) {
  if (initialCapacity > 0) Grow(initialCapacity);
}

Stream::~Stream() { Free(storage_); }

int Stream::Grow(uint32_t newCapacity) {
  void* block = Reallocate(storage_, newCapacity);
  if (block == nullptr) return 0;
  storage_ = static_cast<uint8_t*>(block);
  // Bytes between the length and the capacity read back as zero.
  std::memset(storage_ + capacity_, 0, newCapacity - capacity_);
  capacity_ = newCapacity;
  return 1;
}

// At least the growth value (or the write) more, and at least half the
// capacity more, so that a stream written in small pieces is copied a
// logarithmic number of times; never more than the heap's largest block
// unless the write itself needs it.
uint64_t Stream::GrownCapacity(uint32_t n) const {
  uint64_t needed = uint64_t{capacity_} + (n > growth_ ? n : growth_);
  uint64_t geometric = uint64_t{capacity_} + capacity_ / 2;
  if (geometric <= needed) return needed;
  return geometric < Heap::MaxPayload ? geometric : (needed > Heap::MaxPayload ? needed : Heap::MaxPayload);
}

int Stream::Reserve(uint32_t capacity) {
  if (capacity <= capacity_) return 1;
  return Grow(capacity);
}

int Stream::Write(const void* bytes, uint32_t n) {
  if (n == 0) return 0;
  if (uint64_t{position_} + n > capacity_) {
    if (growth_ == 0) return 0;
    uint64_t grown = GrownCapacity(n);
    if (grown > UINT32_MAX || !Grow(static_cast<uint32_t>(grown))) return 0;
  }
  std::memcpy(storage_ + position_, bytes, n);
  position_ += n;
  if (position_ > length_) length_ = position_;
  return 1;
}

int Stream::WritePacked(uint32_t value) {
  uint8_t encoded[PackedNumber::MaxSize];
  return Write(encoded, PackedNumber::Encode(value, encoded));
}

int Stream::Read(void* destination, uint32_t n) {
  if (n == 0) return 1;
  if (uint64_t{position_} + n > capacity_) return 0;
  std::memcpy(destination, storage_ + position_, n);
  position_ += n;
  return 1;
}

uint32_t Stream::SetPosition(uint32_t p) {
  uint32_t previous = position_;
  position_ = p > capacity_ ? capacity_ : p;
  if (position_ > length_) length_ = position_;
  return previous;
}

void Stream::Clear() {
  Free(storage_);
  storage_ = nullptr;
  capacity_ = position_ = length_ = 0;
}

void Stream::Rewind() {
  if (length_ > 0) std::memset(storage_, 0, length_);
  position_ = length_ = 0;
}

int Stream::Take(Stream& other) {
  Clear();
  if (other.capacity_ == 0) return 0;
  storage_ = other.storage_;
  capacity_ = other.capacity_;
  position_ = other.position_;
  length_ = other.length_;
  other.storage_ = nullptr;
  other.capacity_ = other.position_ = other.length_ = 0;
  return 1;
}

}  // namespace snv
