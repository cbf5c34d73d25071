#pragma once

#include <cstdint>

// A growable byte buffer in the engine heap. Writes and reads happen at the
// position; the length is the largest position ever reached. A stream with
// a growth of 0 never grows.

namespace snv {

class Stream {
 public:
  static constexpr uint32_t DefaultGrowth = 128;

  explicit Stream(uint32_t initialCapacity = 0, uint32_t growth = DefaultGrowth);
  ~Stream();
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  // Copies n bytes to the position, growing the block by at least the growth
  // value (and by half its capacity, so that growth is geometric) when they
  // do not fit. Returns 0, leaving the stream unchanged, when
  // it cannot grow; a write of 0 bytes also returns 0.
  int Write(const void* bytes, uint32_t n);
  int WritePacked(uint32_t value);
  // Copies n bytes from the position; fails without copying when they lie
  // beyond the capacity. Reading 0 bytes succeeds.
  int Read(void* destination, uint32_t n);
  // Clamps p to the capacity and moves there, raising the length; returns the
  // previous position.
  uint32_t SetPosition(uint32_t p);
  // Frees the block; capacity, position and length become 0.
  void Clear();
  // Keeps the block for reuse but forgets its contents.
  void Rewind();
  // Frees this stream's block and takes the other's; the other is left
  // without a block. Returns 0 (leaving this stream empty) when the other
  // has no capacity.
  int Take(Stream& other);
  // Makes room for at least `capacity` bytes without changing the contents.
  int Reserve(uint32_t capacity);

  const uint8_t* Data() const { return storage_; }
  uint8_t* Data() { return storage_; }
  uint32_t Capacity() const { return capacity_; }
  uint32_t Growth() const { return growth_; }
  uint32_t Position() const { return position_; }
  uint32_t Length() const { return length_; }
  bool Empty() const { return length_ == 0; }

 private:
  int Grow(uint32_t newCapacity);
  uint64_t GrownCapacity(uint32_t n) const;

  uint8_t* storage_ = nullptr;
  uint32_t capacity_ = 0;
  uint32_t growth_;
  uint32_t position_ = 0;
  uint32_t length_ = 0;
};

}  // namespace snv
